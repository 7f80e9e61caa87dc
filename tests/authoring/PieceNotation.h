#pragma once

#include <QString>

// Expands the piece notation the expected texts are written in: "quoted" pieces as they
// stand, Q for a double quote, NL for CR LF, U for the sample link address given, and
// n x ( ... ) for n repeats. Pieces are joined with nothing between them.
QString expandPieces(const QString &notation, const QString &sampleAddress = QString());
