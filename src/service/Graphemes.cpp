/*
 * Walks grapheme boundaries with QTextBoundaryFinder, so counts and prefixes never split a
 * combined character.
 */
#include "Graphemes.h"

#include <QTextBoundaryFinder>

qsizetype Graphemes::count(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

QString Graphemes::leading(const QString& text, qsizetype characters) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype i = 0; i < characters; ++i) {
        if (finder.toNextBoundary() == -1) {
            return text;
        }
    }
    // position() is the boundary after the last step; asking for zero characters leaves it at 0,
    // an empty string.
    return text.left(finder.position());
}
