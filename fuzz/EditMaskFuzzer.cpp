// Any edit mask (and a text typed into it): the conversion to Qt's input mask, and an edit holding the
// mask and the text, and reading the value back must not crash or read out of bounds.
#include "platform/widgets/MaskedEdit.h"

#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The mask and the text are separated by the first NUL byte.
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf('\0');
    const QString mask = QString::fromUtf8(split < 0 ? bytes : bytes.left(split));
    const QString text = split < 0 ? QString() : QString::fromUtf8(bytes.mid(split + 1));
    bool saveLiterals = false;
    QList<bool> literals;
    platform::widgets::MaskedEdit::toQtInputMask(mask, &saveLiterals, &literals);
    platform::widgets::MaskedEdit edit;
    edit.setEditMask(mask);
    edit.setText(text);
    edit.value();
    edit.maskedText();
    return 0;
}
