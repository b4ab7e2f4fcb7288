#pragma once
// The card a new installation starts with. It prints whole on every paper
// type ("A4 HVS", "A4 PVC", "ID Card CR80i") without a visit to the
// designer: every element lies on the front of a CR80 card (4870 x 3050
// twips, the smallest front of the three papers) with a margin, no two
// elements lie over each other, every value box holds a value of 30
// characters on its one line, typed in capitals or in mixed case (thirty
// "W" included), barcode 1 is a Code 128 of the student number with modules of
// at least 0.25 mm, and barcode 2 a QR code of the student number more than
// 12 mm high. Either barcode switched in the designer to another type, whose
// box then takes the size of that type, covers no text.
//
// The starter is written into the stores as the designer's Save writes a
// layout (the layout and caption tables, and the keys of section "Form12"),
// so the designer opens it and changes it like any saved layout.

#include "layout/CardLayout.h"
#include "platform/Database.h"

namespace lumadex {

// Turns a layout in its design state into the starter card: the names of
// the ten student fields, the card's own texts, places, faces and sizes, the
// paper and both barcodes.
void applyStarterLayout(CardLayout& layout);

// Writes the starter's five tables (layout and caption tables) into a new
// database, inside the caller's transaction. Throws DbError when a table
// cannot be written.
void writeStarterTables(const CardLayout& starter, Connection& c);

} // namespace lumadex
