# The product file fixes, per build, every value that differs between
# deployments. It is checked here so that a wrong file stops the build, not the
# screen on a restaurant's counter.
cmake_policy(VERSION 3.25)

set(GS_PRODUCT_CONFIG "${CMAKE_SOURCE_DIR}/config/local-stand.json"
    CACHE FILEPATH "JSON product configuration compiled into the guest screen")

# name:kind — text, url, duration (integer milliseconds), optional (text or null)
set(GS_PRODUCT_KEYS
    componentName:text tokenRealm:text tokenUserName:text tokenPassword:text
    authBaseUrl:url payloadsBaseUrl:url terminalsBaseUrl:url
    subscriptionPeriod:duration languageCode:text currencySign:text
    brandSlug:optional dialogTransitionDuration:duration
    crashReportDsn:text logPushUrl:url logPushCredentials:text logPushTenant:text
    figmaToken:text figmaApiUrl:url debugConfigUrl:url debugConfigSecret:text debugServerUrl:url
    defaultSettingsPin:text)

function(gs_check_product_config file)
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "GS_PRODUCT_CONFIG: file not found: ${file}")
    endif()
    if(NOT CMAKE_SCRIPT_MODE_FILE)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
    endif()
    file(READ "${file}" json)
    string(JSON type ERROR_VARIABLE err TYPE "${json}")
    if(err OR NOT type STREQUAL "OBJECT")
        message(FATAL_ERROR "GS_PRODUCT_CONFIG ${file}: not a JSON object ${err}")
    endif()

    set(known "")
    foreach(entry IN LISTS GS_PRODUCT_KEYS)
        string(REPLACE ":" ";" parts "${entry}")
        list(GET parts 0 key)
        list(GET parts 1 kind)
        list(APPEND known "${key}")
        string(JSON vtype ERROR_VARIABLE err TYPE "${json}" "${key}")
        if(err)
            message(FATAL_ERROR "GS_PRODUCT_CONFIG ${file}: missing setting \"${key}\"")
        endif()
        if(kind STREQUAL "duration")
            string(JSON value GET "${json}" "${key}")
            if(NOT vtype STREQUAL "NUMBER" OR NOT value MATCHES "^[0-9]+$")
                message(FATAL_ERROR "GS_PRODUCT_CONFIG ${file}: \"${key}\" must be whole milliseconds")
            endif()
        elseif(kind STREQUAL "optional")
            if(NOT vtype STREQUAL "STRING" AND NOT vtype STREQUAL "NULL")
                message(FATAL_ERROR "GS_PRODUCT_CONFIG ${file}: \"${key}\" must be a text or null")
            endif()
        else()
            if(NOT vtype STREQUAL "STRING")
                message(FATAL_ERROR "GS_PRODUCT_CONFIG ${file}: \"${key}\" must be a text")
            endif()
            if(kind STREQUAL "url")
                string(JSON value GET "${json}" "${key}")
                if(NOT value MATCHES "^https?://[^/]+")
                    message(FATAL_ERROR "GS_PRODUCT_CONFIG ${file}: \"${key}\" must be an absolute http(s) URL")
                endif()
            endif()
        endif()
    endforeach()

    string(JSON count LENGTH "${json}")
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON key MEMBER "${json}" ${i})
        if(NOT key IN_LIST known)
            message(FATAL_ERROR "GS_PRODUCT_CONFIG ${file}: unknown setting \"${key}\"")
        endif()
    endforeach()
endfunction()

gs_check_product_config("${GS_PRODUCT_CONFIG}")
