" Vim syntax file
" Language: Tessary layout description (*.stack)

if exists('b:current_syntax')
  finish
endif

syntax case ignore
syntax keyword tessaryMonitor MONITOR
syntax keyword tessaryStack HSTACK VSTACK
syntax keyword tessaryWindow WINDOW
" A fixed size in pixels, and a relative weight.
syntax match tessaryFixedSize '\d\+!'
syntax match tessaryWeight '\d\+!\@!'
syntax match tessaryParenthesis '[()]'
syntax match tessaryComment '#.*$' contains=@Spell

highlight default link tessaryMonitor Statement
highlight default link tessaryStack Type
highlight default link tessaryWindow Identifier
highlight default link tessaryFixedSize Constant
highlight default link tessaryWeight Number
highlight default link tessaryParenthesis Delimiter
highlight default link tessaryComment Comment

let b:current_syntax = 'tessary'
