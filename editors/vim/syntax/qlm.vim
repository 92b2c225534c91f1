" Vim syntax file for the source language of the qlm formatter.
"
" A line that begins with the command character (a period, unless the
" document changes it with .cc) is a command line: the command name runs to
" the first blank, the argument to the end of the line.  The comment
" commands (.# .. .! .comment) make the whole line a comment.  In every
" line, text lines too, the escape character "_" makes the next character
" literal, and "@" starts a reference: @name and @{name} to a variable, @nx
" to number register x, @0 to @9 to a macro parameter.  In the arguments of
" the header and footer commands, "#" stands for the page number.

if exists("b:current_syntax")
  finish
endif

syn case match

" References and escapes, in text lines and in arguments alike.
syn match qlmEscape    "_."
syn match qlmVariable  "@{[^}]*}"
syn match qlmVariable  "@[A-Za-z0-9]\+"
syn match qlmRegister  "@n[a-z]\%([A-Za-z0-9]\)\@!"
syn cluster qlmInline contains=qlmEscape,qlmVariable,qlmRegister

" Command lines: the name, then the argument.
syn match qlmArgument  contained ".*" contains=@qlmInline
syn match qlmTitleArg  contained ".*" contains=@qlmInline,qlmPageNumber
syn match qlmPageNumber contained "#"
syn match qlmCommand "^\.[^ \t]*" contains=qlmCommandChar nextgroup=qlmArgument skipwhite
syn match qlmCommand "^\.\%(he\|header\|fo\|footer\|eh\|oh\|ef\|of\)\>" contains=qlmCommandChar nextgroup=qlmTitleArg skipwhite
syn match qlmCommandChar contained "^\."

" Comment lines.
syn match qlmComment "^\.\%(#\|!\|\.\|comment\>\).*$"

hi def link qlmCommand Statement
hi def link qlmCommandChar Statement
hi def link qlmArgument    Constant
hi def link qlmTitleArg    Constant
hi def link qlmPageNumber  Special
hi def link qlmEscape      SpecialChar
hi def link qlmVariable    Identifier
hi def link qlmRegister    Identifier
hi def link qlmComment     Comment

let b:current_syntax = "qlm"
