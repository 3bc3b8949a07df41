#pragma once
// The bug reporter's texts that may change with the language, each read through the localized
// text lookup under the key "BugReporterConfiguration.<name>" with its English default; the
// program ships no translation, so every read gives the default. Nothing is cached. Also the
// program's own part of a report's details (GetCustomData).

#include <QString>

class App;

namespace BugReporterConfiguration {

// The text stored for key and language, or defaultText where there is none. An empty language
// leaves the choice to the application's installed translators.
[[nodiscard]] QString lookup(const QString &key, const QString &defaultText, const QString &language);

[[nodiscard]] QString kBugReporterTitle(const QString &language = {});
[[nodiscard]] QString kTabPanelDescription(const QString &language = {});
[[nodiscard]] QString kTabPanelYourDetails(const QString &language = {});
[[nodiscard]] QString kNameLabel(const QString &language = {});
[[nodiscard]] QString kEmailLabel(const QString &language = {});
[[nodiscard]] QString kCompanyLabel(const QString &language = {});
[[nodiscard]] QString kComputer(const QString &language = {});
[[nodiscard]] QString kProduct(const QString &language = {});
[[nodiscard]] QString kClassification(const QString &language = {});
[[nodiscard]] QString kCommentLabel(const QString &language = {});
[[nodiscard]] QString kReproduce(const QString &language = {});
[[nodiscard]] QString kCancel(const QString &language = {});
[[nodiscard]] QString kSend(const QString &language = {});
[[nodiscard]] QString kSave(const QString &language = {});
[[nodiscard]] QString kClassificationNotSet(const QString &language = {});
[[nodiscard]] QString kClassificationCrash(const QString &language = {});
[[nodiscard]] QString kClassificationApplicationFreezed(const QString &language = {});
[[nodiscard]] QString kClassificationDataLoss(const QString &language = {});
[[nodiscard]] QString kClassificationSecurityProblem(const QString &language = {});
[[nodiscard]] QString kClassificationPerformance(const QString &language = {});
[[nodiscard]] QString kClassificationUserInterface(const QString &language = {});
[[nodiscard]] QString kClassificationUsability(const QString &language = {});
[[nodiscard]] QString kClassificationBug(const QString &language = {});
[[nodiscard]] QString kClassificationImportantBug(const QString &language = {});
[[nodiscard]] QString kReasonException(const QString &language = {});
[[nodiscard]] QString kInternetTrouble(const QString &language = {});
[[nodiscard]] QString kFailedToCreateTextFile(const QString &language = {});
// Holds a "%" where the support address goes; the caller fills it in.
[[nodiscard]] QString kFileSaved(const QString &language = {});

// "Run Time: " + seconds, CR, " Connected Glintars:", CR, one line per unit (each ended by CR),
// CR, "Recent Log:", then the recent log (each entry preceded by CR). GUI thread only: it reads
// the application object; without one (nullptr) the run time is 0 and no unit is listed.
[[nodiscard]] QString GetCustomData(const App *app);

} // namespace BugReporterConfiguration
