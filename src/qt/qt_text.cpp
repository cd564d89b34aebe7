/*
 * Converts the core's UTF-8 strings, language-library strings and command menu texts to QString,
 * and picks the widget a dialog opens over.
 */
#include "qt/qt_text.h"

#include <QApplication>
#include <QWidget>

#include "app/commands.h"
#include "platform/messages.h"
#include "qt/qt_ui_host.h"

QString ToQString(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString LoadQString(unsigned id) {
    return ToQString(twLoadStringNum(id));
}

QString CommandTitle(unsigned command) {
    std::string text;
    if (!twGetMenuItemText(command, text)) return QString::fromLatin1(kProgramName);
    // npos keeps the whole text when there is no tab, so "Save As...\tCtrl+S" or "Save As..." both
    // end as "Save As" once the dots go below.
    text = text.substr(0, text.find('\t'));
    while (!text.empty() && text.back() == '.') text.pop_back();
    return ToQString(text);
}

QWidget* DialogParent(HWND owner) {
    if (QWidget* w = WidgetFromHwnd(owner)) return w;
    return QApplication::activeWindow();
}
