#pragma once
// The panel's tab view: a centred tab bar over one framed page at a time. Only the page shown
// takes room, so the view is exactly as tall as that page and whatever follows it in the
// scrolled column sits right below.
#include <QWidget>

class QTabBar;
class QVBoxLayout;

namespace velorim::ui {

class TabView : public QWidget {
    Q_OBJECT
public:
    explicit TabView(QWidget* parent);

    // Adds `page` (its parent becomes the view) under `caption`; the first page added is shown.
    int addTab(QWidget* page, const QString& caption);
    int count() const;
    QString tabText(int index) const;
    QWidget* widget(int index) const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    QTabBar* tabBar() const { return bar_; }

signals:
    void currentChanged(int index);

private:
    void show_page(int index);

    QTabBar* bar_;
    QVBoxLayout* pages_;
    QList<QWidget*> page_list_;
};

}  // namespace velorim::ui
