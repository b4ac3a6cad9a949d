" Vim syntax file
" Language: Tessary layout description (*.stack)

if exists('b:current_syntax')
  finish
endif

" Coloured as the converter reads it: the keywords need no space around them
" (WINDOWWINDOW is two), and where patterns start at one place the last
" defined wins.
syntax case ignore
" A byte that starts no token but itself.
syntax match tessaryError '[^ \t\r]'
syntax match tessaryMonitor 'monitor'
syntax match tessaryStack 'hstack\|vstack'
syntax match tessaryWindow 'window'
" A relative weight, and a fixed size in pixels.
syntax match tessaryWeight '\d\+[0-9!]\@!'
syntax match tessaryFixedSize '\d\+!'
syntax match tessaryParenthesis '[()]'
" A comment needs the line break after it, which a byte 26 comes before and a
" last line written without one lacks.
if &endofline || &fixendofline
  syntax match tessaryComment '#[^\x1a]*$' contains=@Spell
else
  syntax match tessaryComment '#[^\x1a]*\%$\@!$' contains=@Spell
endif
" Text mode ends the input at a byte 26.
syntax match tessaryUnread '\%x1a\_.*'
syntax sync fromstart

highlight default link tessaryError Error
highlight default link tessaryMonitor Statement
highlight default link tessaryStack Type
highlight default link tessaryWindow Identifier
highlight default link tessaryFixedSize Constant
highlight default link tessaryWeight Number
highlight default link tessaryParenthesis Delimiter
highlight default link tessaryComment Comment
highlight default link tessaryUnread Comment

let b:current_syntax = 'tessary'
