#pragma once
// Text boxes and arrows as the project file keeps them: {"text_boxes": [...], "arrows": [...]},
// one object per record with the record's fields (an arrow adds "axes", the 0-based index of its
// axes in the figure). Reading checks every record before any is used, so a malformed part
// changes nothing.
#include "ui/arrow_manager.h"
#include "core/project/project_file.h"
#include "ui/text_manager.h"

#include <memory>
#include <vector>

namespace velorim::ui {

struct AnnotationRecords {
    std::vector<std::shared_ptr<TextBoxData>> text_boxes;
    struct PlacedArrow {
        std::shared_ptr<ArrowData> arrow;
        int axes = 0;
    };
    std::vector<PlacedArrow> arrows;
};

project::Json annotations_to_json(const TextBoxManager& boxes, const ArrowManager& arrows);
// Throws velorim::Error naming the first faulty record and field.
AnnotationRecords annotations_from_json(const project::Json& value);

}  // namespace velorim::ui
