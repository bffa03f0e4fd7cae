#pragma once
// The error label of the form rows.
#include <QString>

namespace kit { class Label; class View; }

// The 320 x 44 error label that the form rows slide in under a field (owned by parent).
kit::Label *inputFormatErrorLabel(const QString &text, kit::View *parent = nullptr);
