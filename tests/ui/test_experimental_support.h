#pragma once
// An open experimental environment with a data file written for the test, imported and drawn
// as the user would (the background work is waited for).
#include "test_plot_ui_support.h"

#include "figure/line2d.h"
#include "figure/text.h"
#include "support/artist_lookup.h"
#include "support/samples.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace velorim::ui::testing {

using test_support::linspace;
using test_support::map;

class ExperimentalEnv : public OpenEnvironment {
public:
    ExperimentalEnv() : OpenEnvironment(QStringLiteral("experimental")) {}

    QString write(const QString& name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path;
    }
    QString write_xy(const QString& name, const std::vector<double>& x, const std::vector<double>& y) {
        std::string text;
        char line[80];
        for (std::size_t i = 0; i < x.size(); ++i) {
            // An infinite reading is written as a number too large for a double.
            if (std::isinf(y[i])) {
                std::snprintf(line, sizeof line, "%.17g\t1e999\n", x[i]);
            } else {
                std::snprintf(line, sizeof line, "%.17g\t%.17g\n", x[i], y[i]);
            }
            text += line;
        }
        return write(name, text);
    }
    void import(const QString& path) {
        ui->import_path(path);
        ui->wait_idle();
    }
    void load_xy(const std::vector<double>& x, const std::vector<double>& y) { import(write_xy("data.txt", x, y)); }
    void draw() {
        ui->draw();
        ui->wait_idle();
    }
    void set(const char* name, const QString& value) { set_text(name, value); }

    figure::Axes& ax() const { return *axes().back(); }
    std::vector<figure::Line2D*> lines() const { return ax().artists_of<figure::Line2D>(); }
    // The line whose legend label is `label`, or nullptr.
    figure::Line2D* line(const std::string& label) const { return test_support::labelled<figure::Line2D>(ax(), label); }
    std::vector<figure::Text*> texts() const { return ax().artists_of<figure::Text>(); }

    QTemporaryDir dir;
};

}  // namespace velorim::ui::testing
