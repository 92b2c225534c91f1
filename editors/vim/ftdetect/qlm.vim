" Source files of the qlm formatter, and the index source that qlmidx writes.
autocmd BufRead,BufNewFile *.qlm setfiletype qlm
