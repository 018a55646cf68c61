#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace TarelBarcode::Testing {

// A view's widget by its object name. A missing one fails the test by name instead of crashing it
// on a null pointer.
template <class W>
W* Child(const QObject& root, const QString& name)
{
    if (W* widget = root.findChild<W*>(name)) return widget;
    const std::string what = "no " + std::string(W::staticMetaObject.className()) + " named \"" + name.toStdString()
        + "\" under " + root.metaObject()->className();
    ADD_FAILURE() << what;
    throw std::runtime_error(what);
}

template <class W>
W* Child(const QObject* root, const QString& name)
{
    return Child<W>(*root, name);
}

}  // namespace TarelBarcode::Testing
