# Deployment settings of the cloud client and the wizard. Each is a cache default that the
# matching environment variable overrides at run time (see DeploymentSettings.h). The two
# secrets have no default here: give them to a release build (-D...) or at run time.
set(ORVALON_API_HOST "api.orvalon.com" CACHE STRING "Host[:port] of the cloud API")
set(ORVALON_API_MGT_KEY "" CACHE STRING "Management key of the cloud API (secret)")
set(ORVALON_API_CLIENT_SECRET "" CACHE STRING "OAuth2 client secret of the cloud API (secret)")
set(ORVALON_WEBAPP_HOST "my.orvalon.com" CACHE STRING "Host[:port] of the web application")
set(ORVALON_FW_HOST "fw.orvalon.com" CACHE STRING "Host[:port] of the firmware host")
set(ORVALON_SUPPORT_URL "https://support.orvalon.com" CACHE STRING "Address of the support site")
set(ORVALON_SIGNUP_URL "https://my.orvalon.com/signup" CACHE STRING "Address of the sign-up page")
mark_as_advanced(ORVALON_API_MGT_KEY ORVALON_API_CLIENT_SECRET)

# The values reach the code through a generated header in the build tree only.
set(ORVALON_SETTINGS_DIR "${CMAKE_CURRENT_BINARY_DIR}/settings")
configure_file("${CMAKE_CURRENT_SOURCE_DIR}/DeploymentDefaults.h.in"
               "${ORVALON_SETTINGS_DIR}/DeploymentDefaults.h" @ONLY)
target_include_directories(orvalon_cloud PRIVATE "${ORVALON_SETTINGS_DIR}")
