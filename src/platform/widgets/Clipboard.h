#pragma once

#include <QString>

namespace platform::widgets {

// The seam of the system clipboard: the real one is Qt's, a memory one serves tests.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;

    static Clipboard& current();
    // Installs `clipboard` (not owned); nullptr restores the system clipboard.
    static void install(Clipboard* clipboard);
};

class SystemClipboard : public Clipboard {
public:
    void setText(const QString& text) override;
    QString text() const override;
};

// Keeps the text in memory and installs itself while it lives.
class MemoryClipboard : public Clipboard {
public:
    MemoryClipboard();
    ~MemoryClipboard() override;
    void setText(const QString& text) override { m_text = text; }
    QString text() const override { return m_text; }

private:
    QString m_text;
    Clipboard* m_previous;
};

} // namespace platform::widgets
