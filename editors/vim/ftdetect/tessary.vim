" Tessary layout descriptions.
autocmd BufRead,BufNewFile *.stack setfiletype tessary
