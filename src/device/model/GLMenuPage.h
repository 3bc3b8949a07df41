#pragma once
// What a menu needs of its content page (MenuContent, on the unit's page panel): its top edge
// within its page, and a way to ask the unit's panel view to rebuild its menu list when the
// menu's display state has changed. MenuContent implements it.

class GLMenuPage {
public:
    virtual ~GLMenuPage() = default;
    // Top of the content page within its page of the page panel: 10 shows it, 10000 parks it
    // out of view. Left, width and height stay as they are.
    virtual int pageTop() const = 0;
    virtual void setPageTop(int top) = 0;
    // Asks the panel view the page sits in (the unit's menu container) to rebuild its menu list.
    virtual void menuListChanged() = 0;
};
