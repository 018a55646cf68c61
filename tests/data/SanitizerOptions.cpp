// ODBC drivers have no frame pointers: with full stacks the sanitizer's leak report names the
// driver, so its suppression applies.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
#endif
