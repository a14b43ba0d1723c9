// Sanitizer builds of the program and of the tests: leak reports that come from system libraries
// they load (D-Bus, font configuration, the Qt platform plugins and their graphics stack) are not
// ours. x265 3.5 keeps one parameter block (about 1.2 KB) of every encoder it opens, and libheif
// opens one per image. Linked as an object, not from an archive: nothing refers to these
// functions, so a linker would leave them out of an archive's members and the runtime would
// never see them.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n"
           "leak:libdbus-1\n"
           "leak:libglib-2.0\n"
           "leak:libEGL\n"
           "leak:libGLX\n"
           "leak:libgallium\n"
           "leak:libx265\n";
}

extern "C" const char* __asan_default_options()
{
    return "detect_stack_use_after_return=1:strict_string_checks=1";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
