// The read and set contract of each kind of panel control.
#include "test_sidebar_support.h"

#include "ui/controls/button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/entry.h"
#include "ui/controls/slider.h"
#include "ui/controls/text_box.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velorim::ui::controls {
namespace {

// Drives one control at a time with simulated keys, clicks and wheel turns as well as through its
// setters, then compares what it reads back. Text controls are held to returning the text as
// typed, the check box and the slider to refusing some variants and keeping their old value. Some
// cases run in sequence on one widget, so each starts from what the one before left. The fixture
// makes sure a Qt application exists before the first widget is built, since widgets cannot be
// constructed without one.
class Controls : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
};

TEST_F(Controls, EntryReadsWhatIsTypedNeverItsPlaceholder) {
    Entry entry(nullptr, {}, "Xmin");
    EXPECT_EQ(entry.get(), "");
    EXPECT_EQ(entry.value(), QVariant(QString()));

    // Spaces, a decimal comma and letters must come back untouched, so reading may neither trim
    // nor parse.
    QTest::keyClicks(&entry, "  1,5e-3 ;x ");
    EXPECT_EQ(entry.get(), "  1,5e-3 ;x ");

    entry.set("10");
    EXPECT_EQ(entry.get(), "10");
    const QString long_text(40000, QLatin1Char('7'));
    entry.set(long_text);
    EXPECT_EQ(entry.get(), long_text);
}

TEST_F(Controls, TextBoxReadingEndsWithOneLineBreak) {
    struct Case {
        const char* set;
        const char* read;
    };
    // The read adds exactly one line break even to text that already ends with one, so the last
    // case reads back with two.
    const Case cases[] = {
        {"", "\n"},
        {"BOX=", "BOX=\n"},
        {"a=1\nb=2", "a=1\nb=2\n"},
        {"BOX=\n", "BOX=\n\n"},
    };
    TextBox box(nullptr, "ignored");
    for (const Case& c : cases) {
        box.set(c.set);
        EXPECT_EQ(box.get(), QString::fromUtf8(c.read)) << c.set;
    }
    // Clears the last case's text before typing. The non-breaking space must survive the read,
    // although Qt's own toPlainText turns it into an ordinary space.
    box.set({});
    QTest::keyClicks(&box, "sigma\u00a0=9");
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, "y");
    EXPECT_EQ(box.get(), QString::fromUtf8("sigma\u00a0=9\ny\n"));
}

TEST_F(Controls, ComboBoxKeepsTypedTextAndReactsOnlyToPicks) {
    ComboBox combo(nullptr, {"Nenhum", "Linear", "Gaussiano"}, "Nenhum");
    QSignalSpy picks(&combo, &ComboBox::picked);

    combo.set("Gaussiano");
    // Replacing the list must not touch the text, even though Gaussiano is not among the new
    // choices.
    combo.set_choices({"0", "1", "2", "3"});
    EXPECT_EQ(combo.get(), "Gaussiano");
    EXPECT_EQ(combo.choices(), QStringList({"0", "1", "2", "3"}));

    combo.lineEdit()->clear();
    QTest::keyClicks(combo.lineEdit(), "1");
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.get(), "1");
    // The 7 goes after the 1 already there and gives 17, which is not a choice; Return must
    // neither add it to the list nor count as a pick.
    QTest::keyClicks(combo.lineEdit(), "7");
    QTest::keyClick(combo.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(combo.get(), "17");
    EXPECT_EQ(combo.choices(), QStringList({"0", "1", "2", "3"}));
    EXPECT_EQ(picks.count(), 0);

    combo.set("1");
    QTest::keyClick(&combo, Qt::Key_Down);
    ASSERT_EQ(picks.count(), 1);
    EXPECT_EQ(picks.at(0).at(0).toString(), "2");
    EXPECT_EQ(combo.get(), "2");
}

TEST_F(Controls, WheelOverAListOrASliderLeavesItsValue) {
    ComboBox combo(nullptr, {"a", "b", "c"}, "b");
    Slider slider(nullptr, 0, 10, 10, whole_number({}));
    slider.set(5);
    // A delta of -120 is one wheel notch. Qt events start out accepted, so an unaccepted one shows
    // that the control passed it up, which lets an enclosing scroll area move.
    for (QWidget* target : {static_cast<QWidget*>(&combo), static_cast<QWidget*>(&slider)}) {
        QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        EXPECT_FALSE(wheel.isAccepted());
    }
    EXPECT_EQ(combo.get(), "b");
    EXPECT_EQ(slider.get(), 5);
}

TEST_F(Controls, CheckBoxReadsOneOrZeroAndTakesBooleansOrNumbers) {
    CheckBox check(nullptr, "Mostrar Grade", false);
    EXPECT_EQ(check.value(), QVariant(0));
    QTest::keyClick(&check, Qt::Key_Space);
    EXPECT_EQ(check.get(), 1);

    struct Case {
        QVariant given;
        bool accepted;
        int read;
    };
    const Case cases[] = {
        {QVariant(false), true, 0}, {QVariant(true), true, 1}, {QVariant(0), true, 0},
        {QVariant(2.5), true, 1},   {QVariant("1"), false, 1}, {QVariant(), false, 1},
    };
    // Starting from checked makes the first case a real change. The two refused values come after
    // 2.5 and must still read the 1 it left.
    check.set(true);
    for (const Case& c : cases) {
        EXPECT_EQ(check.set_value(c.given), c.accepted) << c.given.toString().toStdString();
        EXPECT_EQ(check.get(), c.read) << c.given.toString().toStdString();
    }
}

TEST_F(Controls, SliderKeepsValuesWithinBoundsAndClampsTheRest) {
    struct Case {
        double from, to;
        int steps;
        double given, held;
    };
    const Case cases[] = {
        {-180, 180, 360, 250, 180},  // the azimuth default lies beyond the upper bound
        {0.5, 8, 31, 2.0, 2.0},      // off the grid, within the bounds: kept as given
        {8, 36, 28, 20, 20},
        {0, 1, 20, -3, 0},
        {0, 1, 20, std::numeric_limits<double>::infinity(), 1},
    };
    for (const Case& c : cases) {
        Slider slider(nullptr, c.from, c.to, c.steps, fixed_decimals(3));
        // Clamping still counts as success: 250 is held as 180, and infinity as the upper bound 1.
        EXPECT_TRUE(slider.set(c.given));
        EXPECT_DOUBLE_EQ(slider.get(), c.held) << c.given;
    }

    Slider slider(nullptr, 0, 1, 20, fixed_decimals(2));
    slider.set(0.9);
    // NaN cannot be clamped to either bound and a string is not taken as a number, so both are
    // refused and 0.9 stays.
    EXPECT_FALSE(slider.set(std::nan("")));
    EXPECT_FALSE(slider.set_value(QVariant("0.5")));
    EXPECT_DOUBLE_EQ(slider.get(), 0.9);
    EXPECT_TRUE(slider.set_value(QVariant(1)));
    EXPECT_DOUBLE_EQ(slider.get(), 1.0);
}

TEST_F(Controls, SliderMovesLandOnTheGridAndTheLabelFollows) {
    QLabel label("--");
    Slider width(nullptr, 0.5, 8, 31, fixed_decimals(1, " px"));
    width.attach_label(&label);
    width.set(2.0);
    EXPECT_EQ(label.text(), "2.0 px");

    // From 2.0 one step up goes to the next grid position, 0.5 + 7 · 7.5/31.
    QTest::keyClick(&width, Qt::Key_Right);
    EXPECT_DOUBLE_EQ(width.get(), 0.5 + 7 * 7.5 / 31);
    EXPECT_EQ(label.text(), "2.2 px");
    QTest::keyClick(&width, Qt::Key_End);
    EXPECT_DOUBLE_EQ(width.get(), 8.0);
    EXPECT_EQ(label.text(), "8.0 px");

    width.set_value(QVariant(3.31));
    EXPECT_EQ(label.text(), "3.3 px");
}

TEST_F(Controls, ValueLabelFormatters) {
    struct Case {
        SliderFormat format;
        double value;
        const char* text;
    };
    // Whole numbers are cut toward zero, not rounded: 19.99 gives 19 and -1.7 gives -1. The -0.5
    // case must also lose its minus sign.
    const Case cases[] = {
        {whole_number(" pt"), 14.0, "14 pt"},  {whole_number(" pt"), 19.99, "19 pt"},
        {whole_number("°"), -0.5, "0°"},       {whole_number("°"), -1.7, "-1°"},
        {whole_number({}), 3.0, "3"},          {fixed_decimals(1, " px"), 2.0, "2.0 px"},
        {fixed_decimals(2), 0.9, "0.90"},      {fixed_decimals(2), 0.6, "0.60"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.format(c.value), QString::fromUtf8(c.text)) << c.value;
}

TEST_F(Controls, ButtonRunsItsLatestAction) {
    Button button(nullptr, "OK");
    QTest::mouseClick(&button, Qt::LeftButton);  // no action yet: nothing happens

    QStringList ran;
    button.set_action([&] { ran << "first"; });
    // This action replaces itself while it runs, so the button must let the running one finish.
    // The click runs second, and invoke then runs third.
    button.set_action([&] {
        ran << "second";
        button.set_action([&] { ran << "third"; });
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    button.invoke();
    EXPECT_EQ(ran, QStringList({"second", "third"}));
}

}  // namespace
}  // namespace velorim::ui::controls
