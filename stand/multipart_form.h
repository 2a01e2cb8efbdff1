#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// The little of multipart/form-data that task completion needs: named text fields.
namespace MultipartForm {

// The boundary parameter of a multipart/form-data Content-Type, unquoted; empty when none.
QByteArray boundary(const QByteArray& contentType);

// Field contents by name. None when the body is not a multipart body with this boundary.
std::optional<QHash<QString, QByteArray>> parse(const QByteArray& body, const QByteArray& boundary);

}  // namespace MultipartForm
