/*
 * Gives the figure tests one parsed JSON object of expected values, loaded once per program, plus
 * a helper that turns its arrays into vectors.
 */
#pragma once
// Reads the matplotlib reference measurements kept under tests/fixtures/figure-reference.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

namespace velorim::figure::testing {

inline QJsonObject figure_reference() {
    static const QJsonObject root = [] {
        QFile f(QStringLiteral(VELORIM_FIXTURES_DIR "/figure-reference/figure_reference.json"));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object();
    }();
    return root;
}

// A value that is not an array gives an empty vector, and a non-numeric element becomes 0.0.
inline std::vector<double> doubles(const QJsonValue& v) {
    std::vector<double> out;
    for (const auto& e : v.toArray()) out.push_back(e.toDouble());
    return out;
}

}  // namespace velorim::figure::testing
