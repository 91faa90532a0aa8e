#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Passes each line a window's signal carries to a function: the plug-in's signals are reached by their
// names only, so they need a slot to connect to.
class LineEcho : public QObject {
    Q_OBJECT
public:
    explicit LineEcho(std::function<void(const QString&)> onLine, QObject* parent = nullptr)
        : QObject(parent), m_onLine(std::move(onLine)) {}

public slots:
    void line(const QString& text) { m_onLine(text); }

private:
    std::function<void(const QString&)> m_onLine;
};
