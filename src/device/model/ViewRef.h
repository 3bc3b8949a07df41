#pragma once
// A non-owning reference from the menu model to a Qt object on the unit's panel (a control
// widget or a menu page), seen through the interface the model needs of it. The model sits
// below the widget libraries, so it cannot name their classes; it holds the object through a
// QPointer, so a reference to a widget that has been deleted (its panel view closed) reads as
// empty instead of dangling.

#include <QObject>
#include <QPointer>
#include <type_traits>

template <class View> class ViewRef {
public:
    ViewRef() = default;
    ViewRef(std::nullptr_t) {}
    // T must derive from QObject and from View (a widget implementing the interface).
    template <class T> ViewRef(T *object) : mObj(object), mView(object)
    {
        static_assert(std::is_base_of_v<QObject, T> && std::is_base_of_v<View, T>,
                      "ViewRef needs a QObject that implements the view interface");
    }

    // The interface, or nullptr when the object is gone or was never set.
    View *get() const { return mObj ? mView : nullptr; }
    View *operator->() const { return get(); }
    explicit operator bool() const { return !mObj.isNull(); }

    // The object itself (for qobject_cast to its class above the model); nullptr when gone.
    QObject *object() const { return mObj.data(); }

    friend bool operator==(const ViewRef &a, const ViewRef &b) { return a.mObj == b.mObj; }
    friend bool operator==(const ViewRef &a, const QObject *b) { return a.mObj.data() == b; }

private:
    QPointer<QObject> mObj;
    View *mView = nullptr;
};
