#pragma once

// Filled in separately.
class ServiceConnectionHealth {};
