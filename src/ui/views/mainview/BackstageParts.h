#pragma once

#include "ui/assets/Icons.h"

#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace TarelBarcode::UI::Views::BackstageParts {

// A rounded card of the backstage with its inner column.
QFrame* Card(QVBoxLayout*& column, int spacing);
QLabel* CardTitle(const QString& key);
QLabel* Muted(const QString& key = {});

}  // namespace TarelBarcode::UI::Views::BackstageParts
