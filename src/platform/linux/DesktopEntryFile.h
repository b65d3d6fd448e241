#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// The "[Desktop Entry]" group of a .desktop file: its keys and their unescaped values.
class DesktopEntryFile {
public:
    explicit DesktopEntryFile(const QByteArray& contents);

    /// The value of a key; empty when absent.
    QString value(const QString& key) const { return m_values.value(key); }
    /// The value for a locale such as "de_AT": key[de_AT], else key[de], else key.
    QString localized(const QString& key, const QString& locale) const;
    /// True for an entry of type Application.
    bool isApplication() const {
        return value(QStringLiteral("Type")) == QStringLiteral("Application");
    }
    /// True when a Boolean key holds "true".
    bool isTrue(const QString& key) const { return value(key) == QStringLiteral("true"); }

private:
    QHash<QString, QString> m_values;
};
