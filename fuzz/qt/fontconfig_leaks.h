#pragma once
// Fontconfig keeps its caches until the process ends and never frees them; the leak checker
// is told so, and still reports every other leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
