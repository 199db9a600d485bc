// Escape (or the back button) asks before it drops a drawn figure or changed settings that were
// not saved since, and only then.
#include "test_plot_ui_support.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <functional>

namespace velorim::ui {
namespace {

using testing::OpenEnvironment;

// Brings a workspace into a given state, presses Escape and checks whether the leave question
// appears and which frame is then shown. Each state runs with both possible answers, set in
// leave_answer before the key press. A drawing and changed settings both count as unsaved work,
// and the cases show which saves settle them.
class Leaving : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

const QString QUESTION =
    QStringLiteral("Voltar à tela inicial? O gráfico e as configurações não salvos serão perdidos.");

// The event is sent straight to the xmin entry, so Escape is tested from inside a text field.
// sendEvent delivers it at once and does not take ownership, which allows an event on the stack;
// settle() then lets pending work finish before the frames are inspected.
void press_escape(OpenEnvironment& env) {
    QWidget* focus = &env.control<controls::Entry>("xmin");
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(focus, &press);
    testing::settle();
}

TEST_F(Leaving, TheQuestionComesOnlyWithUnsavedWork) {
    struct Case {
        const char* what;
        std::function<void(OpenEnvironment&, const QString& dir)> before;
        bool asks;
    };
    const Case cases[] = {
        {"a fresh panel", [](OpenEnvironment&, const QString&) {}, false},
        {"a drawn figure", [](OpenEnvironment& env, const QString&) { env.ui->draw(); }, true},
        {"a changed setting", [](OpenEnvironment& env, const QString&) { env.set_expression("cos(x)"); }, true},
        {"a setting changed back",
         [](OpenEnvironment& env, const QString&) {
             env.set_expression("cos(x)");
             // Back to the starting expression: the settings are compared by value, so having been
             // edited is not enough to ask.
             env.set_expression("sin(x)");
         },
         false},
        {"a drawing exported",
         [](OpenEnvironment& env, const QString& dir) {
             env.ui->draw();
             env.dialogs.save_answer = dir + "/f.png";
             // Exporting the image is enough for a drawing whose settings were not changed.
             env.ui->save_png();
         },
         false},
        {"a drawing and its project saved",
         [](OpenEnvironment& env, const QString& dir) {
             env.set_expression("x**2");
             env.ui->draw();
             env.dialogs.save_answer = dir + "/p.vlr";
             env.ui->save_project();
         },
         false},
        {"a change after saving",
         [](OpenEnvironment& env, const QString& dir) {
             env.dialogs.save_answer = dir + "/p.vlr";
             env.ui->save_project();
             env.set_text("title_entry", "novo");
         },
         true},
        {"a project just opened",
         [](OpenEnvironment& env, const QString& dir) {
             env.set_expression("tan(x)");
             env.dialogs.save_answer = dir + "/q.vlr";
             env.ui->save_project();
             // Edited after the save, so the panel differs from the file until load_project
             // restores tan(x) and makes it the new reference.
             env.set_expression("x");
             env.dialogs.open_answer = dir + "/q.vlr";
             env.ui->load_project();
         },
         false},
    };
    for (const Case& c : cases) {
        // The cases that do not ask run with both answers too, showing that the answer plays no
        // part there.
        for (bool answer : {false, true}) {
            QTemporaryDir dir;
            OpenEnvironment env;
            env.dialogs.leave_answer = answer;
            c.before(env, dir.path());
            ASSERT_TRUE(env.dialogs.errors.empty()) << c.what;
            press_escape(env);
            if (!c.asks) {
                EXPECT_TRUE(env.dialogs.questions.empty()) << c.what;
                EXPECT_EQ(env.window->current_frame->objectName(), "home_frame") << c.what;
                continue;
            }
            ASSERT_EQ(env.dialogs.questions.size(), 1u) << c.what;
            EXPECT_EQ(env.dialogs.questions[0].text, QUESTION);
            if (answer) {
                EXPECT_EQ(env.window->current_frame->objectName(), "home_frame") << c.what;
            } else {
                EXPECT_NE(env.window->sidebar, nullptr) << c.what << ": \"Não\" keeps the environment";
                // After "Não" the current frame must be the same workspace object, not a new one.
                EXPECT_EQ(env.window->current_frame.data(), env.ui) << c.what;
            }
        }
    }
}

}  // namespace
}  // namespace velorim::ui
