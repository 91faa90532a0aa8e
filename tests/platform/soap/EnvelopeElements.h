#pragma once

#include "platform/soap/SoapEnvelopeWriter.h"

#include <QList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace testsupport {

// Parses a written envelope back, so that tests compare elements and namespaces, not prefixes or layout.
inline const QString kXsi = QString::fromLatin1(platform::soap::SoapEnvelopeWriter::SchemaInstanceNamespace);

// The elements of a document in order: depth, namespace, name, xsi:type as "{namespace}name" with its
// prefix resolved, nil, and the text of leaf elements.
struct Element {
    QString ns, name, xsiType, text;
    bool nil = false;
    int depth = 0;
};

inline QList<Element> elements(const QByteArray& xml) {
    QList<Element> list;
    QList<QXmlStreamNamespaceDeclarations> scopes;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            scopes.append(reader.namespaceDeclarations());
            Element e;
            e.ns = reader.namespaceUri().toString();
            e.name = reader.name().toString();
            const QString type = reader.attributes().value(kXsi, QStringLiteral("type")).toString();
            if (!type.isEmpty()) {
                const QString prefix = type.section(QLatin1Char(':'), 0, 0);
                QString uri = QStringLiteral("?");
                for (auto scope = scopes.crbegin(); scope != scopes.crend() && uri == QLatin1String("?");
                     ++scope)
                    for (const QXmlStreamNamespaceDeclaration& d : *scope)
                        if (d.prefix() == prefix)
                            uri = d.namespaceUri().toString();
                e.xsiType = QLatin1Char('{') + uri + QLatin1Char('}') + type.section(QLatin1Char(':'), 1);
            }
            e.nil = reader.attributes().value(kXsi, QStringLiteral("nil")) == QLatin1String("true");
            e.depth = static_cast<int>(scopes.size());
            list.append(e);
        } else if (reader.isEndElement()) {
            scopes.removeLast();
        } else if (reader.isCharacters() && !reader.isWhitespace() && !list.isEmpty()) {
            list.last().text += reader.text().toString();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return list;
}

} // namespace testsupport
