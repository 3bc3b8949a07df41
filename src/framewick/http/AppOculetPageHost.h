#pragma once
// The control page's view of Framewick: the crop edges are the application's selection (a changed
// edge is set as a whole new selection), the output screen is App.outputScreen of the live screens
// in output-screen order (App.OutputScreens), and a selection goes out over the application's link
// with the current aspect.

#include "framewick/http/OculetPageHost.h"

namespace fw {

class App;

class AppOculetPageHost final : public OculetPageHost {
public:
    explicit AppOculetPageHost(App &app) : mApp(app) {}

    [[nodiscard]] qint64 edge(Edge which) const override;
    void setEdge(Edge which, qint64 value) override;
    [[nodiscard]] std::optional<qint64> outputScreenLeft() const override;
    void SendSelection() override;

private:
    App &mApp;
};

} // namespace fw
