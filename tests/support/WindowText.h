#pragma once
// Checks the texts of a window as its table laid them out, in the faces
// installed here: every visible caption fits its box (a label wraps into no
// more lines than its box holds, a caption that does not wrap is not cut),
// and no two visible captions stand over each other.

#include <QStringList>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>

namespace lumadex::test {

// One line per fault, naming the window and its controls; empty when every
// text stands whole and on its own.
QStringList windowTextFaults(const QWidget* window);

// Makes each window in turn, shows it and gathers its faults.
using WindowMaker = std::function<std::unique_ptr<QWidget>()>;
QStringList windowTextFaults(std::initializer_list<WindowMaker> windows);

} // namespace lumadex::test
