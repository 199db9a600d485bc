#pragma once
// The one QApplication of a test program, with the font stand-ins the application installs.
namespace velorim::test_support {

// Makes it on the first call; later calls return at once. It lives until the program ends.
void ensure_application();

}  // namespace velorim::test_support
