/*
 * Its destructor hands this panel to the owner's callback, if one was given.
 */
#include "app/SavePanelView.h"

SavePanelView::~SavePanelView() {
  if (closed_) closed_(this);
}
