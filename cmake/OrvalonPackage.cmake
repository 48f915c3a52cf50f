# Installed files of the application and its Debian package (cpack -G DEB). Included by
# app/CMakeLists.txt once the executable target exists.
#
#   bin/orvalon-wizard                                 the application, stripped in the package
#   lib/udev/rules.d/70-orvalon-station.rules          station access for the logged-in user
#   share/applications/orvalon-wizard.desktop          the desktop entry
#   share/icons/hicolor/<w>x<h>/apps/orvalon-wizard.png  its icon (the window's icon)
#   share/man/man1/orvalon-wizard.1.gz
#   share/doc/orvalon-wizard/{copyright,changelog.Debian.gz}
#   share/lintian/overrides/orvalon-wizard             false findings of Debian's checker

set(pkg_dir "${PROJECT_SOURCE_DIR}/packaging")
set(pkg_out "${CMAKE_BINARY_DIR}/packaging")
file(MAKE_DIRECTORY "${pkg_out}")

install(TARGETS orvalon-wizard RUNTIME DESTINATION bin)
# A stripped install (the package's) also drops the compiler's notes and the .note section, as
# Debian's own strip step does for every executable it packages.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/orvalon-wizard\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")
install(FILES "${pkg_dir}/udev/70-orvalon-station.rules" DESTINATION lib/udev/rules.d)
install(FILES "${pkg_dir}/orvalon-wizard.desktop" DESTINATION share/applications)

# The icon goes in the hicolor folder named for its size, read from the PNG header.
set(icon "${PROJECT_SOURCE_DIR}/resources/images/HBQAppIcon.png")
if(EXISTS "${icon}")
    file(READ "${icon}" ihdr OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING "${ihdr}" 0 8 w_hex)
    string(SUBSTRING "${ihdr}" 8 8 h_hex)
    math(EXPR icon_w "0x${w_hex}")
    math(EXPR icon_h "0x${h_hex}")
    install(FILES "${icon}" DESTINATION "share/icons/hicolor/${icon_w}x${icon_h}/apps"
            RENAME orvalon-wizard.png)
endif()

# Debian wants the manual page and the changelog compressed at the highest level, without a
# time stamp in the gzip header.
find_program(GZIP gzip REQUIRED)
foreach(pair "orvalon-wizard.1;orvalon-wizard.1.gz" "debian/changelog;changelog.Debian.gz")
    list(GET pair 0 src)
    list(GET pair 1 out)
    add_custom_command(OUTPUT "${pkg_out}/${out}"
        COMMAND ${GZIP} -9n -c "${pkg_dir}/${src}" > "${pkg_out}/${out}"
        DEPENDS "${pkg_dir}/${src}" VERBATIM)
    list(APPEND pkg_generated "${pkg_out}/${out}")
endforeach()
add_custom_target(orvalon-package-files ALL DEPENDS ${pkg_generated})
install(FILES "${pkg_out}/orvalon-wizard.1.gz" DESTINATION share/man/man1)
install(FILES "${pkg_dir}/debian/copyright" "${pkg_out}/changelog.Debian.gz"
        DESTINATION share/doc/orvalon-wizard)
install(FILES "${pkg_dir}/debian/lintian-overrides" DESTINATION share/lintian/overrides
        RENAME orvalon-wizard)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalon-wizard)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR Orvalon)
set(CPACK_PACKAGE_CONTACT "Orvalon Setup Wizard Team <wizard@orvalon.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "setup wizard for the Orvalon weather station")
# CPack puts the summary first as the synopsis and indents these lines; an empty line becomes
# the paragraph break " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A graphical wizard that finds an Orvalon weather station on the USB cable,
brings its firmware up to date, gives it its country parameters, joins it to
a Wi-Fi network (scanned or hidden, DHCP or a static address) and associates
it and its radio modules with the user's Orvalon account.

The package installs a udev rule that gives the logged-in user access to the
station.")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The toolkit's own texts (the navigation and box buttons) are read at start from the system's
# Qt translations; udev applies the rule; the cloud's certificates are verified against the
# system's authorities, which a minimal system lacks. The X11 platform plugin comes with
# libqt6gui6, which the libraries pull in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, udev, ca-certificates")
# The Japanese and Chinese texts need a CJK font; without one every such character is a box.
# The Wayland platform plugin is in qt6-wayland: without it a Wayland session (Debian 12's
# desktop default) runs the wizard through XWayland.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${pkg_dir}/debian/postinst;${pkg_dir}/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The package holds the installed files only: nothing else of the build tree.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/")
include(CPack)
