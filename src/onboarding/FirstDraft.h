#pragma once
// The first-draft guide: the data-entry hub posts FirstDraftNotification when it is left while the
// user default FirstDraftDefaultsKey is YES; the wizard start shows its guide, whose end button
// sets the default to NO.
#include <QString>

inline const QString FirstDraftNotification = QStringLiteral("firstDraft");
inline const QString FirstDraftDefaultsKey = QStringLiteral("firstDraft");
