#pragma once

// Movies and series live in column catalogues; a record is a ContentRef (a catalogue and a row) and
// ContentModel is a record's fields as plain values.
#include "models/content_catalogue.h"
