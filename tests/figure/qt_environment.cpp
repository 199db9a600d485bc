// One QApplication for the whole figure test program (fonts, painting, widgets need it).
#include <gtest/gtest.h>

#include "base/runtime_dir.h"

#include <QApplication>
#include <clocale>
#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QApplication::instance() == nullptr) {
            velorim::provide_runtime_dir();
            app_ = std::make_unique<QApplication>(argc_, argv_);
            // Comes after the constructor because QApplication adopts the user's locale on Unix,
            // which could make C number functions expect a decimal comma.
            std::setlocale(LC_NUMERIC, "C");
        }
    }
    void TearDown() override { app_.reset(); }

private:
    // QApplication keeps references to these arguments, so they are members declared before app_
    // and outlive it.
    int argc_ = 1;
    char name_[16] = "test_figure";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
