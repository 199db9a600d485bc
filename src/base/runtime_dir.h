#pragma once
// The desktop's per-user runtime folder (XDG_RUNTIME_DIR). Where the session provides none (a
// container, a plain ssh login), Qt warns on every start and picks a folder of its own; this
// points the variable at a private folder of ours instead, before Qt starts.
namespace velorim {

// Leaves a set XDG_RUNTIME_DIR alone. Otherwise uses /tmp/velorim-runtime-<uid> (created with
// mode 0700, and used only when it is this user's and private), or failing that a fresh
// private temporary folder.
void provide_runtime_dir();

}  // namespace velorim
