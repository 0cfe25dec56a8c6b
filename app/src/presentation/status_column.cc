/*
 * Defines a GTK container that centres one child in a column, with a limit on its width and
 * margins around it. create stores the limits and adds the child; GTK then calls the handlers set
 * in class_init to measure the column and place the child. Measuring for a known width and
 * allocating share childWidthAt, so the height asked for belongs to the width the child really
 * gets. A hidden or absent child makes the column ask for no space.
 */
#include "src/presentation/status_column.h"

#include <algorithm>

using tilvesen::StatusColumn;

G_DECLARE_FINAL_TYPE(TilvesenStatusColumn, tilvesen_status_column, TILVESEN, STATUS_COLUMN, GtkBin)

struct _TilvesenStatusColumn {
  // GObject casts rely on the parent being the first member.
  GtkBin parent_instance;
  // The child's widest size, unless its own minimum is larger.
  int maxWidth;
  // Kept on each side, so it counts twice in a width; endMargin does the same above and below.
  int sideMargin;
  int endMargin;
};

G_DEFINE_FINAL_TYPE(TilvesenStatusColumn, tilvesen_status_column, GTK_TYPE_BIN)

namespace {

// The child, when it is shown.
GtkWidget* shownChild(TilvesenStatusColumn* self) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(self));
  return child != nullptr && gtk_widget_get_visible(child) ? child : nullptr;
}

// The child's width at a given column width, never below what the child needs.
int childWidthAt(TilvesenStatusColumn* self, GtkWidget* child, int width) {
  int minimum = 0;
  // The child's minimum wins over the margins: in a column of 100 with side margins of 20, a child
  // that needs 80 gets 80, not 60.
  gtk_widget_get_preferred_width(child, &minimum, nullptr);
  return std::max(minimum, StatusColumn::childWidth(width, self->maxWidth, self->sideMargin));
}

// The natural width is capped at maxWidth but never falls below the minimum, as GTK requires. With
// a child of 120 to 900, a limit of 480 and margins of 24, the column asks for 168 to 528.
void preferredWidth(GtkWidget* widget, int* minimum, int* natural) {
  auto* self = TILVESEN_STATUS_COLUMN(widget);
  GtkWidget* child = shownChild(self);
  if (child == nullptr) {
    *minimum = *natural = 0;
    return;
  }
  int childMinimum = 0;
  int childNatural = 0;
  gtk_widget_get_preferred_width(child, &childMinimum, &childNatural);
  *minimum = childMinimum + 2 * self->sideMargin;
  *natural = std::max(childMinimum, std::min(childNatural, self->maxWidth)) + 2 * self->sideMargin;
}

void preferredHeightAt(TilvesenStatusColumn* self, int forWidth, int* minimum, int* natural) {
  GtkWidget* child = shownChild(self);
  if (child == nullptr) {
    *minimum = *natural = 0;
    return;
  }
  // A negative width means that none is known yet, so the child is measured at its widest.
  const int width = forWidth >= 0 ? childWidthAt(self, child, forWidth) : self->maxWidth;
  int childMinimum = 0;
  int childNatural = 0;
  gtk_widget_get_preferred_height_for_width(child, width, &childMinimum, &childNatural);
  *minimum = childMinimum + 2 * self->endMargin;
  *natural = childNatural + 2 * self->endMargin;
}

void preferredHeight(GtkWidget* widget, int* minimum, int* natural) {
  preferredHeightAt(TILVESEN_STATUS_COLUMN(widget), -1, minimum, natural);
}

void preferredHeightForWidth(GtkWidget* widget, int width, int* minimum, int* natural) {
  preferredHeightAt(TILVESEN_STATUS_COLUMN(widget), width, minimum, natural);
}

// The width does not depend on the height, which is ignored.
void preferredWidthForHeight(GtkWidget* widget, int, int* minimum, int* natural) {
  preferredWidth(widget, minimum, natural);
}

// Has GTK settle the width first, since a child that wraps changes its height with it.
GtkSizeRequestMode requestMode(GtkWidget*) { return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void allocateColumn(GtkWidget* widget, GtkAllocation* allocation) {
  auto* self = TILVESEN_STATUS_COLUMN(widget);
  // Recorded before the child is looked at, so that an empty column has its allocation too.
  gtk_widget_set_allocation(widget, allocation);
  GtkWidget* child = shownChild(self);
  if (child == nullptr) {
    return;
  }
  const int width = allocation->width;
  const int height = allocation->height;
  const int childWidth = childWidthAt(self, child, width);
  int childMinimum = 0;
  int childHeight = 0;
  gtk_widget_get_preferred_height_for_width(child, childWidth, &childMinimum, &childHeight);
  // The natural height is cut to the room between the margins, then raised to the minimum: in a
  // height of 300 with margins of 20, a child of 400 gets 260. The inner max stops a very short
  // column from giving a negative height.
  childHeight = std::max(std::min(childHeight, std::max(0, height - 2 * self->endMargin)), childMinimum);
  // In the coordinates of the window it draws on, as for any widget without one of its own.
  GtkAllocation box = {
      .x = allocation->x + (width - childWidth) / 2,
      .y = allocation->y + std::max(self->endMargin, (height - childHeight) / 2),
      .width = childWidth,
      .height = childHeight,
  };
  gtk_widget_size_allocate(child, &box);
}

}  // namespace

// Replaces GtkBin's own measuring and placing, which know nothing of the limits.
static void tilvesen_status_column_class_init(TilvesenStatusColumnClass* klass) {
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  widgetClass->get_preferred_width = preferredWidth;
  widgetClass->get_preferred_height = preferredHeight;
  widgetClass->get_preferred_height_for_width = preferredHeightForWidth;
  widgetClass->get_preferred_width_for_height = preferredWidthForHeight;
  widgetClass->get_request_mode = requestMode;
  widgetClass->size_allocate = allocateColumn;
  gtk_widget_class_set_css_name(widgetClass, "status-column");
  gtk_widget_class_set_accessible_role(widgetClass, ATK_ROLE_PANEL);
}

static void tilvesen_status_column_init(TilvesenStatusColumn* self) {
  // Without a window of its own the column draws on its parent's, which is why allocateColumn adds
  // the allocation's x and y.
  gtk_widget_set_has_window(GTK_WIDGET(self), FALSE);
  self->maxWidth = 0;
  self->sideMargin = 0;
  self->endMargin = 0;
}

namespace tilvesen {

// The limits are set before the child is added, so no measurement sees the zeros from init. Only
// the column is shown here; the child keeps its own visibility. The result has a floating
// reference, which the container it is added to takes over.
GtkWidget* StatusColumn::create(GtkWidget* child, int maxWidth, int sideMargin, int endMargin) {
  auto* column = TILVESEN_STATUS_COLUMN(g_object_new(tilvesen_status_column_get_type(), nullptr));
  column->maxWidth = maxWidth;
  column->sideMargin = sideMargin;
  column->endMargin = endMargin;
  gtk_container_add(GTK_CONTAINER(column), child);
  gtk_widget_show(GTK_WIDGET(column));
  return GTK_WIDGET(column);
}

// With a limit of 480 and margins of 24, a width of 600 gives 480 and a width of 30 gives 0
// instead of -18. maxWidth must not be negative, because std::clamp needs its bounds in order.
int StatusColumn::childWidth(int width, int maxWidth, int sideMargin) {
  return std::clamp(width - 2 * sideMargin, 0, maxWidth);
}

}  // namespace tilvesen
