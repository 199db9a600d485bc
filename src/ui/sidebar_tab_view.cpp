/*
 * Shows one page at a time under a centred tab bar. addTab grows the bar and page_list_ together,
 * so a tab's index is also its page's index, and reordering or removing tabs in the bar alone
 * would break that match. When the bar's current tab changes, the page is switched first and the
 * view's own signal follows, so listeners find the new page already in place.
 */
#include "ui/sidebar_tab_view.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTabBar>
#include <QVBoxLayout>

namespace velorim::ui {

TabView::TabView(QWidget* parent) : QWidget(parent), bar_(new QTabBar(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    bar_->setUsesScrollButtons(false);
    bar_->setElideMode(Qt::ElideNone);
    auto* bar_line = new QHBoxLayout;
    bar_line->addStretch(1);
    bar_line->addWidget(bar_);
    bar_line->addStretch(1);
    column->addLayout(bar_line);

    auto* pane = new QFrame(this);
    pane->setObjectName("tab_pane");
    pages_ = new QVBoxLayout(pane);
    pages_->setContentsMargins(0, 0, 0, 4);
    pages_->setSpacing(0);
    column->addWidget(pane);

    connect(bar_, &QTabBar::currentChanged, this, [this](int index) {
        show_page(index);
        emit currentChanged(index);
    });
}

int TabView::addTab(QWidget* page, const QString& caption) {
    page->setParent(pages_->parentWidget());
    pages_->addWidget(page);
    // The page must be listed before its tab exists: adding the first tab makes the bar emit
    // currentChanged at once, and show_page then walks this list.
    page_list_.append(page);
    const int index = bar_->addTab(caption);
    // A later tab does not change the current one and so triggers no signal; this call is what
    // hides its page.
    show_page(bar_->currentIndex());
    return index;
}

int TabView::count() const { return bar_->count(); }

QString TabView::tabText(int index) const { return bar_->tabText(index); }

// An index outside the list gives a null pointer, as QList::value returns a default value there.
QWidget* TabView::widget(int index) const { return page_list_.value(index); }

int TabView::currentIndex() const { return bar_->currentIndex(); }

void TabView::setCurrentIndex(int index) { bar_->setCurrentIndex(index); }

void TabView::show_page(int index) {
    // An index of -1, the bar's value for no current tab, matches no page and hides them all.
    for (int i = 0; i < page_list_.size(); ++i) page_list_.at(i)->setVisible(i == index);
}

}  // namespace velorim::ui
