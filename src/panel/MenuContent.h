#pragma once
// The page of one menu: a fixed 510 x 415 container, empty when made, into which the panel
// builder places the menu's widgets. Its top within its page of the page panel shows it (10)
// or parks it out of view (10000).

#include "device/model/GLMenuPage.h"

#include <QWidget>

class QFrame;

class MenuContent : public QWidget, public GLMenuPage {
    Q_OBJECT

public:
    static constexpr int kWidth = 510;
    static constexpr int kHeight = 415;

    explicit MenuContent(QWidget *parent = nullptr);

    int pageTop() const override { return y(); }
    void setPageTop(int top) override { move(x(), top); }
    // Finds the menu container this page sits in and has it rebuild its menu list.
    void menuListChanged() override;

    // Marks the page's layout area; invisible and disabled, nothing reads it.
    QFrame *AlignmentRect = nullptr;

    // The menu's widgets are made when its page is first shown: a unit may describe thousands,
    // and most pages are never looked at.
    enum class Widgets { Due, Made };
    Widgets widgets = Widgets::Due;
};
