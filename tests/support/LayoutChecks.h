#pragma once
// Checks that a window is sized by its layouts: shown at the smallest size it allows, every control a
// layout places keeps at least its minimum size, stays inside its parent and overlaps none of its
// laid-out siblings. Failures name the controls.
#include <QApplication>
#include <QLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace talvex::test {

inline std::string WidgetName(const QWidget* w)
{
    const QString name =
        w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    return name.toStdString();
}

// The visible widgets ALayout and its sub-layouts place, without those inside them.
inline QList<QWidget*> LaidOutWidgets(const QLayout& ALayout)
{
    QList<QWidget*> widgets;
    for (int i = 0; i < ALayout.count(); ++i) {
        QLayoutItem* item = ALayout.itemAt(i);
        if (QWidget* w = item->widget(); w && !w->isHidden())
            widgets << w;
        else if (const QLayout* sub = item->layout())
            widgets << LaidOutWidgets(*sub);
    }
    return widgets;
}

inline void ExpectFitsItsLayout(QWidget& AParent)
{
    const QLayout* layout = AParent.layout();
    if (!layout)
        return;
    const QList<QWidget*> widgets = LaidOutWidgets(*layout);
    for (int i = 0; i < widgets.size(); ++i) {
        const QWidget* w = widgets[i];
        // What a layout keeps: an explicit minimum where one is set, the minimum size hint otherwise.
        const QSize hint = w->minimumSizeHint();
        const QSize minimum(w->minimumWidth() > 0 ? w->minimumWidth() : hint.width(),
                            w->minimumHeight() > 0 ? w->minimumHeight() : hint.height());
        const QSizePolicy policy = w->sizePolicy();
        if (policy.horizontalPolicy() != QSizePolicy::Ignored && minimum.width() > 0) {
            EXPECT_GE(w->width(), minimum.width()) << WidgetName(w) << " in " << WidgetName(&AParent);
        }
        if (policy.verticalPolicy() != QSizePolicy::Ignored && minimum.height() > 0 && !w->hasHeightForWidth()) {
            EXPECT_GE(w->height(), minimum.height()) << WidgetName(w) << " in " << WidgetName(&AParent);
        }
        EXPECT_TRUE(AParent.rect().contains(w->geometry())) << WidgetName(w) << " leaves " << WidgetName(&AParent);
        for (int j = i + 1; j < widgets.size(); ++j)
            EXPECT_FALSE(w->geometry().intersects(widgets[j]->geometry()))
                << WidgetName(w) << " overlaps " << WidgetName(widgets[j]) << " in " << WidgetName(&AParent) << " of "
                << AParent.width() << "x" << AParent.height() << " at " << w->y() << "+" << w->height() << " / "
                << widgets[j]->y() << "+" << widgets[j]->height();
    }
    for (QWidget* w : widgets)
        ExpectFitsItsLayout(*w);
}

// Shows AWindow as small as its layout lets it be and checks every laid-out control in it.
inline void ExpectWindowFitsItsLayout(QWidget& AWindow)
{
    ASSERT_NE(AWindow.layout(), nullptr) << WidgetName(&AWindow);
    AWindow.show();
    AWindow.resize(1, 1);
    QApplication::processEvents();
    AWindow.layout()->activate();
    EXPECT_EQ(AWindow.size(), AWindow.minimumSize().expandedTo(AWindow.minimumSizeHint())) << WidgetName(&AWindow);
    ExpectFitsItsLayout(AWindow);
    AWindow.hide();
}

} // namespace talvex::test
