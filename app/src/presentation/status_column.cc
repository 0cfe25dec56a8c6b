#include "src/presentation/status_column.h"

#include <algorithm>

using tilvesen::StatusColumn;

G_DECLARE_FINAL_TYPE(TilvesenStatusColumn, tilvesen_status_column, TILVESEN, STATUS_COLUMN, GtkWidget)

struct _TilvesenStatusColumn {
  GtkWidget parent_instance;
  GtkWidget* child;
  int maxWidth;
  int sideMargin;
  int endMargin;
};

G_DEFINE_FINAL_TYPE(TilvesenStatusColumn, tilvesen_status_column, GTK_TYPE_WIDGET)

namespace {

int childMinimumWidth(TilvesenStatusColumn* self) {
  int minimum = 0;
  gtk_widget_measure(self->child, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, nullptr, nullptr, nullptr);
  return minimum;
}

// The child's width at a given column width, never below what the child needs.
int childWidthAt(TilvesenStatusColumn* self, int width) {
  return std::max(childMinimumWidth(self), StatusColumn::childWidth(width, self->maxWidth, self->sideMargin));
}

void measureColumn(GtkWidget* widget, GtkOrientation orientation, int forSize, int* minimum, int* natural,
                   int* minimumBaseline, int* naturalBaseline) {
  auto* self = TILVESEN_STATUS_COLUMN(widget);
  *minimumBaseline = -1;
  *naturalBaseline = -1;
  if (self->child == nullptr) {
    *minimum = *natural = 0;
    return;
  }
  if (orientation == GTK_ORIENTATION_HORIZONTAL) {
    int childMinimum = 0;
    int childNatural = 0;
    gtk_widget_measure(self->child, orientation, -1, &childMinimum, &childNatural, nullptr, nullptr);
    *minimum = childMinimum + 2 * self->sideMargin;
    *natural = std::max(childMinimum, std::min(childNatural, self->maxWidth)) + 2 * self->sideMargin;
    return;
  }
  const int width = forSize >= 0 ? childWidthAt(self, forSize) : self->maxWidth;
  int childMinimum = 0;
  int childNatural = 0;
  gtk_widget_measure(self->child, orientation, width, &childMinimum, &childNatural, nullptr, nullptr);
  *minimum = childMinimum + 2 * self->endMargin;
  *natural = childNatural + 2 * self->endMargin;
}

GtkSizeRequestMode columnRequestMode(GtkWidget*) { return GTK_SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void allocateColumn(GtkWidget* widget, int width, int height, int) {
  auto* self = TILVESEN_STATUS_COLUMN(widget);
  if (self->child == nullptr) {
    return;
  }
  const int childWidth = childWidthAt(self, width);
  int childHeight = 0;
  gtk_widget_measure(self->child, GTK_ORIENTATION_VERTICAL, childWidth, nullptr, &childHeight, nullptr, nullptr);
  childHeight = std::min(childHeight, std::max(0, height - 2 * self->endMargin));
  int childMinimum = 0;
  gtk_widget_measure(self->child, GTK_ORIENTATION_VERTICAL, childWidth, &childMinimum, nullptr, nullptr, nullptr);
  childHeight = std::max(childHeight, childMinimum);
  const GtkAllocation box = {
      .x = (width - childWidth) / 2,
      .y = std::max(self->endMargin, (height - childHeight) / 2),
      .width = childWidth,
      .height = childHeight,
  };
  gtk_widget_size_allocate(self->child, &box, -1);
}

}  // namespace

static void tilvesen_status_column_dispose(GObject* object) {
  auto* self = TILVESEN_STATUS_COLUMN(object);
  g_clear_pointer(&self->child, gtk_widget_unparent);
  G_OBJECT_CLASS(tilvesen_status_column_parent_class)->dispose(object);
}

static void tilvesen_status_column_class_init(TilvesenStatusColumnClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = tilvesen_status_column_dispose;
  GtkWidgetClass* widgetClass = GTK_WIDGET_CLASS(klass);
  widgetClass->measure = measureColumn;
  widgetClass->get_request_mode = columnRequestMode;
  widgetClass->size_allocate = allocateColumn;
  gtk_widget_class_set_css_name(widgetClass, "status-column");
  gtk_widget_class_set_accessible_role(widgetClass, GTK_ACCESSIBLE_ROLE_GENERIC);
}

static void tilvesen_status_column_init(TilvesenStatusColumn* self) {
  self->child = nullptr;
  self->maxWidth = 0;
  self->sideMargin = 0;
  self->endMargin = 0;
}

namespace tilvesen {

GtkWidget* StatusColumn::create(GtkWidget* child, int maxWidth, int sideMargin, int endMargin) {
  auto* column = TILVESEN_STATUS_COLUMN(g_object_new(tilvesen_status_column_get_type(), nullptr));
  column->maxWidth = maxWidth;
  column->sideMargin = sideMargin;
  column->endMargin = endMargin;
  column->child = child;
  gtk_widget_set_parent(child, GTK_WIDGET(column));
  return GTK_WIDGET(column);
}

int StatusColumn::childWidth(int width, int maxWidth, int sideMargin) {
  return std::clamp(width - 2 * sideMargin, 0, maxWidth);
}

}  // namespace tilvesen
