" Tessary layout descriptions: comments run from '#' to the end of the line,
" and the file has no byte-order mark.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

setlocal commentstring=#\ %s comments=:#
" The converter refuses a description that starts with a byte-order mark, so
" one read from a file is not written back.
setlocal nobomb
let b:undo_ftplugin = 'setlocal commentstring< comments< bomb<'
