// Exporting the figure from the workspace: PNG at 300 dpi cropped to the drawing, vector PDF.
#include "test_plot_ui_support.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>

namespace velorim::ui {
namespace {

using testing::OpenEnvironment;

// Runs the PNG and PDF exports of a drawn figure against recorded dialogs, then reads the written
// file back from disk. A test sets save_answer before the save call, which takes its path from
// there, and then checks the infos and errors the dialogs collected. The temporary folder belongs
// to the fixture, so each test starts with an empty one.
class Export : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::ensure_application(); }
    QTemporaryDir dir;
};

TEST_F(Export, PngAt300DpiHasThePixelSizeOfItsTightBox) {
    OpenEnvironment env;
    env.set_text("title_entry", "Exportação");
    env.ui->draw();
    env.dialogs.save_answer = dir.filePath("f.png");
    env.ui->save_png();
    ASSERT_EQ(env.dialogs.infos.size(), 1u);
    EXPECT_EQ(env.dialogs.infos[0].title, "PNG exportado");
    EXPECT_EQ(env.dialogs.infos[0].text, dir.filePath("f.png"));
    const QImage image(dir.filePath("f.png"));
    ASSERT_FALSE(image.isNull());
    const QRectF box = env.ui->figure->tight_bbox(300.0);
    EXPECT_NEAR(image.width(), box.width(), 1.0);
    EXPECT_NEAR(image.height(), box.height(), 1.0);
    EXPECT_LT(image.width(), 3000) << "cropped from the 10-inch page";
    // PNG keeps its resolution as a whole number of dots per metre: 300 / 0.0254 is about
    // 11811.02, hence the tolerance of 1.
    EXPECT_NEAR(image.dotsPerMeterX(), 300 / 0.0254, 1.0);
}

TEST_F(Export, PdfIsVectorWithTextAsFonts) {
    OpenEnvironment env;
    env.set_type("Contourf");
    env.ui->draw();
    env.dialogs.save_answer = dir.filePath("f.pdf");
    env.ui->save_pdf();
    ASSERT_EQ(env.dialogs.infos.size(), 1u);
    EXPECT_EQ(env.dialogs.infos[0].title, "PDF exportado");
    QFile pdf(dir.filePath("f.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.contains("/Font"));
    EXPECT_FALSE(bytes.contains("/Subtype /Image"));
}

TEST_F(Export, CancelledOrFailedExportsShowNoConfirmation) {
    OpenEnvironment env;
    env.ui->draw();
    // No save_answer is set yet, which stands for a cancelled dialog.
    env.ui->save_png();
    EXPECT_TRUE(env.dialogs.infos.empty());
    EXPECT_TRUE(env.dialogs.errors.empty());
    // The folders nenhuma/pasta are never created, so the file cannot be written.
    env.dialogs.save_answer = dir.filePath("nenhuma/pasta/f.pdf");
    env.ui->save_pdf();
    EXPECT_TRUE(env.dialogs.infos.empty());
    ASSERT_EQ(env.dialogs.errors.size(), 1u);
    EXPECT_EQ(env.dialogs.errors[0].title, "Erro");
}

}  // namespace
}  // namespace velorim::ui
