// The plot tests draw text and read the colour tables: one QGuiApplication for the program.
#include <gtest/gtest.h>

#include "base/runtime_dir.h"

#include <QGuiApplication>
#include <clocale>
#include <memory>

namespace {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (QGuiApplication::instance() == nullptr) {
            velorim::provide_runtime_dir();
            app_ = std::make_unique<QGuiApplication>(argc_, argv_);
            std::setlocale(LC_NUMERIC, "C");
        }
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "test_plot";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QGuiApplication> app_;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
