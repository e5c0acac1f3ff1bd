#pragma once

// Movies and series live in column catalogues; a record is a ContentRef (a catalogue and a row), a list of
// them a ContentList (rows of one catalogue), and ContentModel is a record's fields as plain values.
#include "models/content_catalogue.h"
#include "models/content_list.h"
