#pragma once
// What the rules editor asks of the window that opened it.
namespace amb {

class EditorOwner {
 public:
  virtual ~EditorOwner() = default;
  // Shows the main window again, enabled and focused.
  virtual void ShowMainWindow() = 0;
  // Lists the libraries afresh in the main window's tree, every library collapsed.
  virtual void RebuildMainLibraryTree() = 0;
};

}  // namespace amb
