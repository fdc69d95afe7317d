/* Leaves out of every linked program and library the name tables GCC writes beside split
   debug info. gdb finds the same functions and types without them, from the .dwo files. */
SECTIONS {
  /DISCARD/ : { *(.debug_gnu_pubnames) *(.debug_gnu_pubtypes) }
}
INSERT AFTER .bss;
