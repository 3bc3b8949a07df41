#pragma once
// Doubles for the firmware update's neighbours (header-only, for tests that link
// glintar_firmware): recorded answers for message boxes and the caution, a unit registry that
// records its calls, a software-load window that records what it is told, a manual clock in 1/60 s ticks and
// deferred calls that run when the test's clock passes them.

#include "app/AskUser.h"
#include "device/UnitClock.h"
#include "firmware/FirmwareServices.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace FirmwareTest {

class AnsweringAsk final : public AskUser {
public:
    QStringList messages;
    QStringList cautions; // explanation texts
    CautionAnswer answer = CautionAnswer::Action;
    void showMessage(Icon, const QString &text) override { messages << text; }
    CautionAnswer askCaution(const QString &message, const QString &explanation, const QString &,
                             const QString &) override
    {
        cautions << message + QLatin1Char('|') + explanation;
        return answer;
    }
};

class RecordingRegistry final : public FirmwareRegistry {
public:
    QStringList calls;
    const Glintar *selected = nullptr;
    bool isSelected(const Glintar &unit) const override { return selected == &unit; }
    void setSelectedGL(Glintar &unit) override
    {
        selected = &unit;
        calls << QStringLiteral("setSelectedGL");
    }
    void SelectGlintar(Glintar &unit) override
    {
        selected = &unit;
        calls << QStringLiteral("SelectGlintar");
    }
    void GLDetectionDisable() override { calls << QStringLiteral("off"); }
    void GLDetectionEnable() override { calls << QStringLiteral("on"); }
    void RemoveGlintar(Glintar &) override { calls << QStringLiteral("RemoveGlintar"); }
    void DestroyGLList() override { calls << QStringLiteral("DestroyGLList"); }
    void RebuildList() override { calls << QStringLiteral("RebuildList"); }
    void hideMainWindow() override { calls << QStringLiteral("hide"); }
    void showMainWindow() override { calls << QStringLiteral("show"); }
};

class RecordingWindow final : public FirmwareWindow {
public:
    QString title, model, serial, hw, sw;
    QString logField;
    QString status;
    QString progressText;
    int progress = 0;
    int maximum = 100;
    QStringList statuses;      // every status set, in order
    QStringList progressTexts; // every non-empty progress text
    QList<int> progressValues; // every UpdateProgress
    bool started = false;
    bool ended = false;
    bool opened = false;
    bool closed = false;
    void showUnit(const QString &t, const QString &m, const QString &s, const QString &h,
                  const QString &v) override
    {
        title = t;
        model = m;
        serial = s;
        hw = h;
        sw = v;
        status.clear();
    }
    void LogToWindow(const QString &text) override
    {
        logField = logField.isEmpty() ? text : logField + QChar(13) + text;
    }
    void SetStatusText(const QString &text) override
    {
        status = text;
        statuses << text;
    }
    void SetProgressText(const QString &text) override
    {
        progressText = text;
        if (!text.isEmpty())
            progressTexts << text;
    }
    void UpdateProgress(int percent) override
    {
        progressValues << percent;
        if (percent == -1) {
            maximum = 0;
        } else {
            progress = percent;
            maximum = 100;
        }
    }
    void updateStarted() override { started = true; }
    void scriptEnded() override { ended = true; }
    void open() override { opened = true; }
    void close() override { closed = true; }
    [[nodiscard]] QStringList logLines() const { return logField.split(QChar(13)); }
};

// Time for the units (1/60 s ticks) and the deferred calls, both from one millisecond count.
class ManualTime final : public UnitClock {
public:
    qint64 ms = 0;
    struct Deferred {
        qint64 dueMs;
        std::function<void()> fn;
    };
    std::vector<Deferred> deferred;
    [[nodiscard]] qint64 ticks() const override { return ms * 60 / 1000; }
    void defer(int delayMs, std::function<void()> fn) { deferred.push_back({ms + delayMs, std::move(fn)}); }
    // Moves the clock on and runs every deferred call that has come due.
    void advance(qint64 byMs)
    {
        ms += byMs;
        for (auto it = deferred.begin(); it != deferred.end();) {
            if (it->dueMs <= ms) {
                auto fn = std::move(it->fn);
                it = deferred.erase(it);
                fn();
                it = deferred.begin();
            } else {
                ++it;
            }
        }
    }
};

} // namespace FirmwareTest
