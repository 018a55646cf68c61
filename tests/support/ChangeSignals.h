#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QSignalSpy>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

namespace TarelBarcode::Testing {

// Counts every change signal (a signal without arguments) that the object's own classes declare,
// so a test can tell that nothing at all was announced.
class AllChanges {
public:
    explicit AllChanges(const QObject& source)
    {
        const QMetaObject* meta = source.metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal && method.parameterCount() == 0)
                spies_.push_back(std::make_unique<QSignalSpy>(&source, method));
        }
    }

    qsizetype Count() const
    {
        qsizetype total = 0;
        for (const auto& spy : spies_) total += spy->count();
        return total;
    }

private:
    std::vector<std::unique_ptr<QSignalSpy>> spies_;
};

// The change signals of the list that the model sent, in the order it sent them.
template <class Model>
class Announced {
public:
    using Signal = void (Model::*)();

    Announced(Model& model, std::initializer_list<Signal> watched) : Announced(model, std::vector<Signal>(watched)) {}
    Announced(Model& model, const std::vector<Signal>& watched)
    {
        for (Signal signal : watched)
            connections_.push_back(
                QObject::connect(&model, signal, &model, [this, signal] { order_.push_back(signal); }));
    }
    ~Announced()
    {
        for (const auto& connection : connections_) QObject::disconnect(connection);
    }
    Announced(const Announced&) = delete;
    Announced& operator=(const Announced&) = delete;

    const std::vector<Signal>& Order() const { return order_; }
    bool Has(Signal signal) const { return std::find(order_.begin(), order_.end(), signal) != order_.end(); }
    // The position of the signal's first notice, or -1.
    qsizetype IndexOf(Signal signal) const
    {
        const auto found = std::find(order_.begin(), order_.end(), signal);
        return found == order_.end() ? -1 : found - order_.begin();
    }
    bool Empty() const { return order_.empty(); }
    void Clear() { order_.clear(); }

private:
    std::vector<Signal> order_;
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace TarelBarcode::Testing
