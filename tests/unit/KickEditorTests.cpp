#include "support/EditorFixtures.h"

#include <gtest/gtest.h>

using namespace EditorFixtures;
using SampleFixtures::TempFolder;

TEST (KickEditorLook, SnapshotAtOpeningSize)
{
    OpenEditor open;
    saveSnapshot (*open.editor, "editor-1152x774-empty");
}
