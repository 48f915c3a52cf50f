// The catalogue's texts: one block per row, one line per language in column order.
// Link anchors are written with the macros of CatalogueLinkMarks.h so that every
// language points at the same configured targets. An empty text reads as English.
#include "MessageCatalogue.h"

#include "CatalogueLinkMarks.h"

const char *const messageTable[MessageCount * LanguageCount] = {
    // 1: Manage access rights
    /* de    */ "<a href=\"#\">Zugriffsrechte verwalten</a>",
    /* en    */ "<a href=\"#\">Manage access rights</a>",
    /* es    */ "<a href=\"#\">Gestionar derechos de acceso</a>",
    /* fr    */ "<a href=\"#\">Gérer les droits d'accès</a>",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 2: The Weather Station cannot access the Internet through public Wi-Fi networks...
    /* de    */ "Die Wetterstation kann nicht über öffentliche Wi-Fi-Netzwerke (Hotspots) und "
                "nicht über Firmen-Wi-Fi-Netzwerke, die Ports filtern, auf das Internet zugreifen.",
    /* en    */ "The Weather Station cannot access the Internet through public Wi-Fi networks "
                "(HotSpot) and through enterprise Wi-Fi networks that filter ports.",
    /* es    */ "La estación meteorológica no puede acceder a Internet a través de redes Wi-Fi "
                "públicas (hotspots) ni de redes Wi-Fi empresariales que filtran puertos.",
    /* fr    */ "La station météo ne peut pas accéder à Internet via les réseaux Wi-Fi publics "
                "(hotspots) ni via les réseaux Wi-Fi d'entreprise qui filtrent les ports.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 3: If the problem persists, contact the [support link].
    /* de    */ "Wenn das Problem weiterhin besteht, wenden Sie sich an den "
                SUPPORT_LINK("Orvalon-Support") ".",
    /* en    */ "If the problem persists, contact the " SUPPORT_LINK("Orvalon Support") ".",
    /* es    */ "Si el problema persiste, póngase en contacto con el "
                SUPPORT_LINK("soporte técnico de Orvalon") ".",
    /* fr    */ "Si le problème persiste, contactez le " SUPPORT_LINK("support Orvalon") ".",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 4: Please unplug and replug the Weather Station and retry the Installation.
    /* de    */ "Bitte trennen Sie die Wetterstation, schließen Sie sie wieder an und starten Sie "
                "die Installation erneut.",
    /* en    */ "Please unplug and replug the Weather Station and retry the Installation.",
    /* es    */ "Desconecte y vuelva a conectar la estación meteorológica y repita la instalación.",
    /* fr    */ "Veuillez débrancher puis rebrancher la station météo et relancer l'installation.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 5: Please contact the [support link].
    /* de    */ "Bitte wenden Sie sich an den " SUPPORT_LINK("Orvalon-Support") ".",
    /* en    */ "Please contact the " SUPPORT_LINK("Orvalon Support") ".",
    /* es    */ "Póngase en contacto con el " SUPPORT_LINK("soporte técnico de Orvalon") ".",
    /* fr    */ "Veuillez contacter le " SUPPORT_LINK("support Orvalon") ".",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 6: The Smartphone is searching for the Weather Station. Please wait.
    /* de    */ "Das Smartphone sucht nach der Wetterstation. Bitte warten.",
    /* en    */ "The Smartphone is searching for the Weather Station. Please wait.",
    /* es    */ "El smartphone está buscando la estación meteorológica. Espere, por favor.",
    /* fr    */ "Le smartphone recherche la station météo. Veuillez patienter.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 7: Sorry, a network error occurred. Please check your Internet connection. If th...
    /* de    */ "Leider ist ein Netzwerkfehler aufgetreten. Bitte überprüfen Sie Ihre "
                "Internetverbindung. Wenn das Problem weiterhin besteht, wenden Sie sich an den "
                SUPPORT_LINK("Orvalon-Support") ".",
    /* en    */ "Sorry, a network error occurred. Please check your Internet connection. If the "
                "problem persists, contact the " SUPPORT_LINK("Orvalon Support") ".",
    /* es    */ "Lo sentimos, se ha producido un error de red. Compruebe su conexión a Internet. "
                "Si el problema persiste, póngase en contacto con el "
                SUPPORT_LINK("soporte técnico de Orvalon") ".",
    /* fr    */ "Désolé, une erreur réseau s'est produite. Veuillez vérifier votre connexion "
                "Internet. Si le problème persiste, contactez le " SUPPORT_LINK("support Orvalon")
                ".",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 8: You can access your Weather Station parameters menu on [web-app link], using...
    /* de    */ "Das Einstellungsmenü Ihrer Wetterstation erreichen Sie unter " WEBAPP_LINK
                " mit Ihrem Orvalon-Konto ",
    /* en    */ "You can access your Weather Station parameters menu on " WEBAPP_LINK
                ", using your Orvalon account ",
    /* es    */ "Puede acceder al menú de parámetros de su estación meteorológica en " WEBAPP_LINK
                " con su cuenta de Orvalon ",
    /* fr    */ "Vous pouvez accéder au menu des paramètres de votre station météo sur "
                WEBAPP_LINK " avec votre compte Orvalon ",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 9: .
    /* de    */ ".",
    /* en    */ ".",
    /* es    */ ".",
    /* fr    */ ".",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 10: &Associate
    /* de    */ "&Verknüpfen",
    /* en    */ "&Associate",
    /* es    */ "&Asociar",
    /* fr    */ "&Associer",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 11: Wrong login or password
    /* de    */ "E-Mail-Adresse oder Passwort falsch",
    /* en    */ "Wrong login or password",
    /* es    */ "Usuario o contraseña incorrectos",
    /* fr    */ "Identifiant ou mot de passe incorrect",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 12: Checking network connection...
    /* de    */ "Netzwerkverbindung wird überprüft...",
    /* en    */ "Checking network connection...",
    /* es    */ "Comprobando la conexión de red...",
    /* fr    */ "Vérification de la connexion réseau...",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 13: Please click
    /* de    */ "Bitte klicken Sie auf ",
    /* en    */ "Please click ",
    /* es    */ "Haga clic en ",
    /* fr    */ "Veuillez cliquer sur ",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 14: .
    /* de    */ ".",
    /* en    */ ".",
    /* es    */ ".",
    /* fr    */ ".",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 15: Please check your Internet connection
    /* de    */ "Bitte überprüfen Sie Ihre Internetverbindung",
    /* en    */ "Please check your Internet connection",
    /* es    */ "Compruebe su conexión a Internet",
    /* fr    */ "Veuillez vérifier votre connexion Internet",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 16: Congratulations!
    /* de    */ "Herzlichen Glückwunsch!",
    /* en    */ "Congratulations!",
    /* es    */ "¡Enhorabuena!",
    /* fr    */ "Félicitations\u00A0!",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 17: Create a desktop shortcut to the Orvalon web application.
    /* de    */ "Eine Desktop-Verknüpfung zur Orvalon-Web-App erstellen.",
    /* en    */ "Create a desktop shortcut to the Orvalon web application.",
    /* es    */ "Crear en el escritorio un acceso directo a la aplicación web de Orvalon.",
    /* fr    */ "Créer sur le bureau un raccourci vers l'application web Orvalon.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 18: Linking Weather Station to your Orvalon account
    /* de    */ "Wetterstation mit Ihrem Orvalon-Konto verknüpfen",
    /* en    */ "Linking Weather Station to your Orvalon account",
    /* es    */ "Vincular la estación meteorológica a su cuenta de Orvalon",
    /* fr    */ "Association de la station météo à votre compte Orvalon",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 19: Please enter the email and the password of your Orvalon account. If you do no...
    /* de    */ "Bitte geben Sie die E-Mail-Adresse und das Passwort Ihres Orvalon-Kontos ein. "
                "Wenn Sie noch kein Orvalon-Konto haben, können Sie "
                SIGNUP_LINK("jetzt eines erstellen") ".",
    /* en    */ "Please enter the email and the password of your Orvalon account. If you do not "
                "have a Orvalon account yet, you can " SIGNUP_LINK("create one") ".",
    /* es    */ "Introduzca el correo electrónico y la contraseña de su cuenta de Orvalon. Si "
                "todavía no tiene una cuenta de Orvalon, puede " SIGNUP_LINK("crear una") ".",
    /* fr    */ "Veuillez saisir l'adresse e-mail et le mot de passe de votre compte Orvalon. Si "
                "vous n'avez pas encore de compte Orvalon, vous pouvez " SIGNUP_LINK("en créer un")
                ".",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 20: Checking existing network configuration...
    /* de    */ "Bestehende Netzwerkkonfiguration wird überprüft...",
    /* en    */ "Checking existing network configuration...",
    /* es    */ "Comprobando la configuración de red existente...",
    /* fr    */ "Vérification de la configuration réseau existante...",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 21: Your Weather Station has now access to the Internet!
    /* de    */ "Ihre Wetterstation ist jetzt mit dem Internet verbunden!",
    /* en    */ "Your Weather Station has now access to the Internet!",
    /* es    */ "¡Su estación meteorológica ya tiene acceso a Internet!",
    /* fr    */ "Votre station météo a maintenant accès à Internet\u00A0!",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 22: Finalizing configuration...
    /* de    */ "Konfiguration wird abgeschlossen...",
    /* en    */ "Finalizing configuration...",
    /* es    */ "Finalizando la configuración...",
    /* fr    */ "Finalisation de la configuration...",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 23: Station connected, please wait...
    /* de    */ "Station verbunden, bitte warten...<br />",
    /* en    */ "Station connected, please wait...<br />",
    /* es    */ "Estación conectada, espere, por favor...<br />",
    /* fr    */ "Station connectée, veuillez patienter...<br />",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 24: Please connect the Weather Station's USB port
    /* de    */ "Bitte schließen Sie die Wetterstation über USB an",
    /* en    */ "Please connect the Weather Station's USB port",
    /* es    */ "Conecte el puerto USB de la estación meteorológica",
    /* fr    */ "Veuillez connecter le port USB de la station météo",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 25: Sorry, we lost the connection to the Weather Station. This installation will...
    /* de    */ "Die Verbindung zur Wetterstation wurde leider unterbrochen. Die Installation "
                "wird neu gestartet.",
    /* en    */ "Sorry, we lost the connection to the Weather Station. This installation will "
                "restart.",
    /* es    */ "Lo sentimos, se ha perdido la conexión con la estación meteorológica. La "
                "instalación se reiniciará.",
    /* fr    */ "Désolé, la connexion avec la station météo a été perdue. L'installation va "
                "redémarrer.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 26: The wizard was unable to authentify your station with Orvalon servers. Please...
    /* de    */ "Der Assistent konnte Ihre Station nicht bei den Orvalon-Servern "
                "authentifizieren. Bitte wenden Sie sich an den " SUPPORT_LINK("Orvalon-Support")
                ".",
    /* en    */ "The wizard was unable to authentify your station with Orvalon servers. Please "
                "contact the " SUPPORT_LINK("Orvalon Support") ".",
    /* es    */ "El asistente no ha podido autenticar su estación en los servidores de Orvalon. "
                "Póngase en contacto con el " SUPPORT_LINK("soporte técnico de Orvalon") ".",
    /* fr    */ "L'assistant n'a pas pu authentifier votre station auprès des serveurs Orvalon. "
                "Veuillez contacter le " SUPPORT_LINK("support Orvalon") ".",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 27: Indoor
    /* de    */ "Innen",
    /* en    */ "Indoor",
    /* es    */ "Interior",
    /* fr    */ "Intérieur",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 28: Outdoor
    /* de    */ "Außen",
    /* en    */ "Outdoor",
    /* es    */ "Exterior",
    /* fr    */ "Extérieur",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 29: Rain Gauge
    /* de    */ "Regenmesser",
    /* en    */ "Rain Gauge",
    /* es    */ "Pluviómetro",
    /* fr    */ "Pluviomètre",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 30: Wind Gauge
    /* de    */ "Windmesser",
    /* en    */ "Wind Gauge",
    /* es    */ "Anemómetro",
    /* fr    */ "Anémomètre",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 31: We could not register your weather station outdoor module. Please contact the...
    /* de    */ "Das Außenmodul Ihrer Wetterstation konnte nicht registriert werden. Bitte wenden "
                "Sie sich an den " SUPPORT_LINK("Orvalon-Support") ".",
    /* en    */ "We could not register your weather station outdoor module. Please contact the "
                SUPPORT_LINK("Orvalon Support") ".",
    /* es    */ "No hemos podido registrar el módulo exterior de su estación meteorológica. "
                "Póngase en contacto con el " SUPPORT_LINK("soporte técnico de Orvalon") ".",
    /* fr    */ "Nous n'avons pas pu enregistrer le module extérieur de votre station météo. "
                "Veuillez contacter le " SUPPORT_LINK("support Orvalon") ".",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 32: To use your Weather Station you should plug it to its USB wall-adapter and us...
    /* de    */ "Um Ihre Wetterstation zu verwenden, schließen Sie sie an ihr USB-Netzteil an und "
                "nutzen Sie die App „orvalon“.",
    /* en    */ "To use your Weather Station you should plug it to its USB wall-adapter and use "
                "the \"orvalon\" application.",
    /* es    */ "Para usar su estación meteorológica, conéctela a su adaptador de corriente USB y "
                "utilice la aplicación «orvalon».",
    /* fr    */ "Pour utiliser votre station météo, branchez-la sur son adaptateur secteur USB et "
                "utilisez l'application «\u00A0orvalon\u00A0».",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 33: Enter a name to identify your station:
    /* de    */ "Geben Sie einen Namen für Ihre Station ein:",
    /* en    */ "Enter a name to identify your station:",
    /* es    */ "Introduzca un nombre para identificar su estación:",
    /* fr    */ "Saisissez un nom pour identifier votre station\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 34: Please enter a name between 3 and 15 characters.
    /* de    */ "Bitte geben Sie einen Namen mit 3 bis 15 Zeichen ein.",
    /* en    */ "Please enter a name between 3 and 15 characters.",
    /* es    */ "Introduzca un nombre de entre 3 y 15 caracteres.",
    /* fr    */ "Veuillez saisir un nom de 3 à 15 caractères.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 35: A new version of this software is available. Please download it from
    /* de    */ "Eine neue Version dieser Software ist verfügbar.<br />Bitte laden Sie sie von ",
    /* en    */ "A new version of this software is available.<br />Please download it from ",
    /* es    */ "Hay una nueva versión de este software disponible.<br />Descárguela desde ",
    /* fr    */ "Une nouvelle version de ce logiciel est disponible.<br />Veuillez la télécharger "
                "depuis ",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 36: .
    /* de    */ " herunter.",
    /* en    */ ".",
    /* es    */ ".",
    /* fr    */ ".",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 37: Send support statistics to help improve Orvalon's services
    /* de    */ "Supportstatistiken senden, um die Orvalon-Dienste zu verbessern",
    /* en    */ "Send support statistics to help improve Orvalon's services",
    /* es    */ "Enviar estadísticas de soporte para ayudar a mejorar los servicios de Orvalon",
    /* fr    */ "Envoyer des statistiques d'assistance pour aider à améliorer les services Orvalon",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 38: Downloading Firmware
    /* de    */ "Firmware wird heruntergeladen",
    /* en    */ "Downloading Firmware",
    /* es    */ "Descargando el firmware",
    /* fr    */ "Téléchargement du firmware",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 39: Firmware update
    /* de    */ "Firmware-Update",
    /* en    */ "Firmware update",
    /* es    */ "Actualización del firmware",
    /* fr    */ "Mise à jour du firmware",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 40: Upgrading firmware, please wait.
    /* de    */ "Firmware wird aktualisiert, bitte warten.",
    /* en    */ "Upgrading firmware, please wait.",
    /* es    */ "Actualizando el firmware, espere, por favor.",
    /* fr    */ "Mise à jour du firmware en cours, veuillez patienter.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 41: Weather Station firmware upgrading
    /* de    */ "Firmware der Wetterstation wird aktualisiert",
    /* en    */ "Weather Station firmware upgrading",
    /* es    */ "Actualizando el firmware de la estación meteorológica",
    /* fr    */ "Mise à jour du firmware de la station météo",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 42: the Orvalon website
    /* de    */ "der Orvalon-Website",
    /* en    */ "the Orvalon website",
    /* es    */ "el sitio web de Orvalon",
    /* fr    */ "le site web Orvalon",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 43: The setup wizard is already running!
    /* de    */ "Der Einrichtungsassistent wird bereits ausgeführt!",
    /* en    */ "The setup wizard is already running!",
    /* es    */ "¡El asistente de configuración ya se está ejecutando!",
    /* fr    */ "L'assistant d'installation est déjà en cours d'exécution\u00A0!",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 44: Orvalon Setup Wizard
    /* de    */ "Orvalon-Einrichtungsassistent",
    /* en    */ "Orvalon Setup Wizard",
    /* es    */ "Asistente de configuración de Orvalon",
    /* fr    */ "Assistant d'installation Orvalon",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 45: This program must be run as superuser (root).
    /* de    */ "Dieses Programm muss als Superuser (root) ausgeführt werden.",
    /* en    */ "This program must be run as superuser (root).",
    /* es    */ "Este programa debe ejecutarse como superusuario (root).",
    /* fr    */ "Ce programme doit être exécuté en tant que superutilisateur (root).",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 46: It seems that you are running the 32 bits version of the wizard on a 64 bits...
    /* de    */ "Offenbar verwenden Sie die 32-Bit-Version des Assistenten auf einer "
                "64-Bit-Architektur. Bitte laden Sie die 64-Bit-Version herunter.",
    /* en    */ "It seems that you are running the 32 bits version of the wizard on a 64 bits "
                "architecture. Please download the 64 bits version.",
    /* es    */ "Parece que está ejecutando la versión de 32 bits del asistente en una "
                "arquitectura de 64 bits. Descargue la versión de 64 bits.",
    /* fr    */ "Il semble que vous utilisiez la version 32\u00A0bits de l'assistant sur une "
                "architecture 64\u00A0bits. Veuillez télécharger la version 64\u00A0bits.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 47: Configuration
    /* de    */ "Konfiguration",
    /* en    */ "Configuration",
    /* es    */ "Configuración",
    /* fr    */ "Configuration",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 48: Connection
    /* de    */ "Verbindung",
    /* en    */ "Connection",
    /* es    */ "Conexión",
    /* fr    */ "Connexion",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 49: Final step
    /* de    */ "Letzter Schritt",
    /* en    */ "Final step",
    /* es    */ "Último paso",
    /* fr    */ "Dernière étape",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 50: Orvalon Weather Station setup wizard
    /* de    */ "Einrichtungsassistent für die Orvalon-Wetterstation",
    /* en    */ "Orvalon Weather Station setup wizard",
    /* es    */ "Asistente de configuración de la estación meteorológica Orvalon",
    /* fr    */ "Assistant d'installation de la station météo Orvalon",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 51: Whoops! An internal error number
    /* de    */ "Hoppla! Der interne Fehler Nummer ",
    /* en    */ "Whoops! An internal error number ",
    /* es    */ "¡Vaya! Se ha producido el error interno número ",
    /* fr    */ "Oups\u00A0! Une erreur interne (n°\u00A0",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 52: occurred. Please unplug and replug the Weather Station and retry the Installa...
    /* de    */ " ist aufgetreten.<ul><li>Bitte trennen Sie die Wetterstation, schließen Sie sie "
                "wieder an und starten Sie die Installation erneut.</li><li>Wenn das Problem "
                "weiterhin besteht, wenden Sie sich an den " SUPPORT_LINK("Orvalon-Support")
                ".</li></ul>",
    /* en    */ " occurred.<ul><li>Please unplug and replug the Weather Station and retry the "
                "Installation.</li><li>If the problem persists, contact the "
                SUPPORT_LINK("Orvalon Support") ".</li></ul>",
    /* es    */ ".<ul><li>Desconecte y vuelva a conectar la estación meteorológica y repita la "
                "instalación.</li><li>Si el problema persiste, póngase en contacto con el "
                SUPPORT_LINK("soporte técnico de Orvalon") ".</li></ul>",
    /* fr    */ ") s'est produite.<ul><li>Veuillez débrancher puis rebrancher la station météo et "
                "relancer l'installation.</li><li>Si le problème persiste, contactez le "
                SUPPORT_LINK("support Orvalon") ".</li></ul>",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 53: The provided name contains invalid characters. Please change it.
    /* de    */ "Der eingegebene Name enthält ungültige Zeichen. Bitte ändern Sie ihn.",
    /* en    */ "The provided name contains invalid characters. Please change it.",
    /* es    */ "El nombre indicado contiene caracteres no válidos. Cámbielo, por favor.",
    /* fr    */ "Le nom saisi contient des caractères non valides. Veuillez le modifier.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 54: Invalid IP address. An IP address should look like 192.168.0.1.
    /* de    */ "Ungültige IP-Adresse. Eine IP-Adresse sieht zum Beispiel so aus: 192.168.0.1.",
    /* en    */ "Invalid IP address. An IP address should look like 192.168.0.1.",
    /* es    */ "Dirección IP no válida. Una dirección IP debe tener un formato como 192.168.0.1.",
    /* fr    */ "Adresse IP non valide. Une adresse IP doit ressembler à 192.168.0.1.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 55: Email:
    /* de    */ "E-Mail:",
    /* en    */ "Email:",
    /* es    */ "Correo electrónico:",
    /* fr    */ "Adresse e-mail\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 56: A change in your network configuration has been detected. This installation w...
    /* de    */ "Eine Änderung Ihrer Netzwerkkonfiguration wurde erkannt. Die Installation wird "
                "neu gestartet.",
    /* en    */ "A change in your network configuration has been detected. This installation will "
                "restart.",
    /* es    */ "Se ha detectado un cambio en su configuración de red. La instalación se "
                "reiniciará.",
    /* fr    */ "Une modification de votre configuration réseau a été détectée. L'installation va "
                "redémarrer.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 57: Password:
    /* de    */ "Passwort:",
    /* en    */ "Password:",
    /* es    */ "Contraseña:",
    /* fr    */ "Mot de passe\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 58: Please wait...
    /* de    */ "Bitte warten...",
    /* en    */ "Please wait...",
    /* es    */ "Espere, por favor...",
    /* fr    */ "Veuillez patienter...",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 59: Rebooting Weather Station
    /* de    */ "Wetterstation wird neu gestartet",
    /* en    */ "Rebooting Weather Station",
    /* es    */ "Reiniciando la estación meteorológica",
    /* fr    */ "Redémarrage de la station météo",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 60: Orvalon Weather Station
    /* de    */ "Orvalon-Wetterstation",
    /* en    */ "Orvalon Weather Station",
    /* es    */ "Estación meteorológica Orvalon",
    /* fr    */ "Station météo Orvalon",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 61: Whoops! An unknown error number
    /* de    */ "Hoppla! Der unbekannte Fehler Nummer ",
    /* en    */ "Whoops! An unknown error number ",
    /* es    */ "¡Vaya! Se ha producido el error desconocido número ",
    /* fr    */ "Oups\u00A0! Une erreur inconnue (n°\u00A0",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 62: occurred. Please unplug and replug the Weather Station and retry the Installa...
    /* de    */ " ist aufgetreten.<ul><li>Bitte trennen Sie die Wetterstation, schließen Sie sie "
                "wieder an und starten Sie die Installation erneut.</li><li>Wenn das Problem "
                "weiterhin besteht, wenden Sie sich an den " SUPPORT_LINK("Orvalon-Support")
                ".</li></ul>",
    /* en    */ " occurred.<ul><li>Please unplug and replug the Weather Station and retry the "
                "Installation.</li><li>If the problem persists, contact the "
                SUPPORT_LINK("Orvalon Support") ".</li></ul>",
    /* es    */ ".<ul><li>Desconecte y vuelva a conectar la estación meteorológica y repita la "
                "instalación.</li><li>Si el problema persiste, póngase en contacto con el "
                SUPPORT_LINK("soporte técnico de Orvalon") ".</li></ul>",
    /* fr    */ ") s'est produite.<ul><li>Veuillez débrancher puis rebrancher la station météo et "
                "relancer l'installation.</li><li>Si le problème persiste, contactez le "
                SUPPORT_LINK("support Orvalon") ".</li></ul>",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 63: This setup requires a micro-USB cable (for example, the one used to charge so...
    /* de    */ "Für die Einrichtung benötigen Sie ein Micro-USB-Kabel (zum Beispiel das "
                "Ladekabel eines Smartphones).",
    /* en    */ "This setup requires a micro-USB cable (for example, the one used to charge some "
                "smartphone).",
    /* es    */ "Para esta instalación se necesita un cable micro-USB (por ejemplo, el que se usa "
                "para cargar algunos smartphones).",
    /* fr    */ "Cette installation nécessite un câble micro-USB (par exemple celui qui sert à "
                "recharger certains smartphones).",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 64: Valid IP address.
    /* de    */ "Gültige IP-Adresse.",
    /* en    */ "Valid IP address.",
    /* es    */ "Dirección IP válida.",
    /* fr    */ "Adresse IP valide.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 65: Welcome!
    /* de    */ "Willkommen!",
    /* en    */ "Welcome!",
    /* es    */ "¡Bienvenido!",
    /* fr    */ "Bienvenue\u00A0!",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 66: Thank you for buying a Orvalon Weather Station!
    /* de    */ "Vielen Dank, dass Sie sich für eine Orvalon-Wetterstation entschieden haben!",
    /* en    */ "Thank you for buying a Orvalon Weather Station!",
    /* es    */ "¡Gracias por comprar una estación meteorológica Orvalon!",
    /* fr    */ "Merci d'avoir acheté une station météo Orvalon\u00A0!",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 67: A Wi-Fi configuration has been detected on your Weather Station. However, it...
    /* de    */ "Auf Ihrer Wetterstation wurde eine Wi-Fi-Konfiguration gefunden, die jedoch "
                "offenbar nicht funktioniert. Der Einrichtungsassistent wird sie überschreiben.",
    /* en    */ "A Wi-Fi configuration has been detected on your Weather Station. However, it "
                "seems not to be working. This setup wizard is going to overwrite it.",
    /* es    */ "Se ha detectado una configuración Wi-Fi en su estación meteorológica, pero "
                "parece que no funciona. El asistente de configuración la sobrescribirá.",
    /* fr    */ "Une configuration Wi-Fi a été détectée sur votre station météo. Cependant, elle "
                "ne semble pas fonctionner. L'assistant d'installation va la remplacer.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 68: Update done ! A Wi-Fi configuration has been detected on your Weather Station...
    /* de    */ "Update abgeschlossen! Auf Ihrer Wetterstation wurde eine Wi-Fi-Konfiguration "
                "gefunden, die jedoch offenbar nicht funktioniert. Der Assistent wird sie "
                "überschreiben.",
    /* en    */ "Update done ! A Wi-Fi configuration has been detected on your Weather Station. "
                "However, it seems not to be working. This wizard is going to overwrite it.",
    /* es    */ "¡Actualización completada! Se ha detectado una configuración Wi-Fi en su "
                "estación meteorológica, pero parece que no funciona. El asistente la "
                "sobrescribirá.",
    /* fr    */ "Mise à jour terminée\u00A0! Une configuration Wi-Fi a été détectée sur votre "
                "station météo. Cependant, elle ne semble pas fonctionner. L'assistant va la "
                "remplacer.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 69: The Weather Station couldn't access Orvalon's Internet services. One of the f...
    /* de    */ "Die Wetterstation konnte die Internetdienste von Orvalon nicht erreichen. "
                "Mögliche Ursachen:<ul><li>Ihr Internetzugang funktioniert nicht. Bitte "
                "überprüfen Sie Ihre Internetverbindung.</li><li>Die Orvalon-Onlinedienste sind "
                "vorübergehend nicht verfügbar. Bitte versuchen Sie es später erneut.</li><li>Die "
                "Wetterstation kann nicht über öffentliche Wi-Fi-Netzwerke (Hotspots) und nicht "
                "über Firmen-Wi-Fi-Netzwerke, die Ports filtern, auf das Internet "
                "zugreifen.</li><li>Wenn das Problem weiterhin besteht, wenden Sie sich an den "
                SUPPORT_LINK("Orvalon-Support") ".</li></ul>",
    /* en    */ "The Weather Station couldn't access Orvalon's Internet services. One of the "
                "following reasons could be responsible:<ul><li>Your Internet access does not "
                "work. Please check your Internet connection.</li><li>Orvalon online services are "
                "momentarely unavailable. Please try again later.</li><li>The Weather Station "
                "cannot access the Internet through public Wi-Fi networks (HotSpot) and through "
                "enterprise Wi-Fi networks that filter ports.</li><li> If the problem persists, "
                "contact the " SUPPORT_LINK("Orvalon Support") ".</li></ul>",
    /* es    */ "La estación meteorológica no ha podido acceder a los servicios de Internet de "
                "Orvalon. Puede deberse a uno de los siguientes motivos:<ul><li>Su acceso a "
                "Internet no funciona. Compruebe su conexión a Internet.</li><li>Los servicios en "
                "línea de Orvalon no están disponibles en este momento. Vuelva a intentarlo más "
                "tarde.</li><li>La estación meteorológica no puede acceder a Internet a través de "
                "redes Wi-Fi públicas (hotspots) ni de redes Wi-Fi empresariales que filtran "
                "puertos.</li><li>Si el problema persiste, póngase en contacto con el "
                SUPPORT_LINK("soporte técnico de Orvalon") ".</li></ul>",
    /* fr    */ "La station météo n'a pas pu accéder aux services Internet d'Orvalon. Causes "
                "possibles\u00A0:<ul><li>Votre accès à Internet ne fonctionne pas. Veuillez "
                "vérifier votre connexion Internet.</li><li>Les services en ligne Orvalon sont "
                "momentanément indisponibles. Veuillez réessayer plus tard.</li><li>La station "
                "météo ne peut pas accéder à Internet via les réseaux Wi-Fi publics (hotspots) ni "
                "via les réseaux Wi-Fi d'entreprise qui filtrent les ports.</li><li>Si le "
                "problème persiste, contactez le " SUPPORT_LINK("support Orvalon") ".</li></ul>",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 70: Wi-Fi configuration
    /* de    */ "Wi-Fi-Konfiguration",
    /* en    */ "Wi-Fi configuration",
    /* es    */ "Configuración Wi-Fi",
    /* fr    */ "Configuration Wi-Fi",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 71: Your Weather Station already has a valid Wi-Fi configuration. Do you want to...
    /* de    */ "Ihre Wetterstation hat bereits eine gültige Wi-Fi-Konfiguration. Möchten Sie sie "
                "überschreiben?",
    /* en    */ "Your Weather Station already has a valid Wi-Fi configuration. Do you want to "
                "overwrite it?",
    /* es    */ "Su estación meteorológica ya tiene una configuración Wi-Fi válida. ¿Desea "
                "sobrescribirla?",
    /* fr    */ "Votre station météo dispose déjà d'une configuration Wi-Fi valide. Voulez-vous "
                "la remplacer\u00A0?",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 72: Update done! Your Weather Station already has a valid Wi-Fi configuration. Do...
    /* de    */ "Update abgeschlossen! Ihre Wetterstation hat bereits eine gültige "
                "Wi-Fi-Konfiguration. Möchten Sie sie überschreiben?",
    /* en    */ "Update done! Your Weather Station already has a valid Wi-Fi configuration. Do "
                "you want to overwrite it?",
    /* es    */ "¡Actualización completada! Su estación meteorológica ya tiene una configuración "
                "Wi-Fi válida. ¿Desea sobrescribirla?",
    /* fr    */ "Mise à jour terminée\u00A0! Votre station météo dispose déjà d'une configuration "
                "Wi-Fi valide. Voulez-vous la remplacer\u00A0?",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 73: &Connect
    /* de    */ "&Verbinden",
    /* en    */ "&Connect",
    /* es    */ "&Conectar",
    /* fr    */ "&Connecter",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 74: My Wi-Fi network is hidden
    /* de    */ "Mein Wi-Fi-Netzwerk ist verborgen",
    /* en    */ "My Wi-Fi network is hidden",
    /* es    */ "Mi red Wi-Fi está oculta",
    /* fr    */ "Mon réseau Wi-Fi est masqué",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 75: No encryption
    /* de    */ "Keine Verschlüsselung",
    /* en    */ "No encryption",
    /* es    */ "Sin cifrado",
    /* fr    */ "Aucun chiffrement",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 76: Unsupported Encryption
    /* de    */ "Nicht unterstützte Verschlüsselung",
    /* en    */ "Unsupported Encryption",
    /* es    */ "Cifrado no compatible",
    /* fr    */ "Chiffrement non pris en charge",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 77: WEP Encryption
    /* de    */ "WEP-Verschlüsselung",
    /* en    */ "WEP Encryption",
    /* es    */ "Cifrado WEP",
    /* fr    */ "Chiffrement WEP",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 78: WEP Encryption (Open)
    /* de    */ "WEP-Verschlüsselung (offen)",
    /* en    */ "WEP Encryption (Open)",
    /* es    */ "Cifrado WEP (abierto)",
    /* fr    */ "Chiffrement WEP (ouvert)",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 79: WEP Encryption (Shared)
    /* de    */ "WEP-Verschlüsselung (gemeinsamer Schlüssel)",
    /* en    */ "WEP Encryption (Shared)",
    /* es    */ "Cifrado WEP (compartido)",
    /* fr    */ "Chiffrement WEP (partagé)",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 80: WPA2 Encryption (AES)
    /* de    */ "WPA2-Verschlüsselung (AES)",
    /* en    */ "WPA2 Encryption (AES)",
    /* es    */ "Cifrado WPA2 (AES)",
    /* fr    */ "Chiffrement WPA2 (AES)",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 81: WPA2 Encryption (AES/TKIP)
    /* de    */ "WPA2-Verschlüsselung (AES/TKIP)",
    /* en    */ "WPA2 Encryption (AES/TKIP)",
    /* es    */ "Cifrado WPA2 (AES/TKIP)",
    /* fr    */ "Chiffrement WPA2 (AES/TKIP)",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 82: WPA2 Encryption
    /* de    */ "WPA2-Verschlüsselung",
    /* en    */ "WPA2 Encryption",
    /* es    */ "Cifrado WPA2",
    /* fr    */ "Chiffrement WPA2",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 83: WPA2 Encryption (TKIP)
    /* de    */ "WPA2-Verschlüsselung (TKIP)",
    /* en    */ "WPA2 Encryption (TKIP)",
    /* es    */ "Cifrado WPA2 (TKIP)",
    /* fr    */ "Chiffrement WPA2 (TKIP)",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 84: WPA Encryption (AES)
    /* de    */ "WPA-Verschlüsselung (AES)",
    /* en    */ "WPA Encryption (AES)",
    /* es    */ "Cifrado WPA (AES)",
    /* fr    */ "Chiffrement WPA (AES)",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 85: WPA Encryption (AES/TKIP)
    /* de    */ "WPA-Verschlüsselung (AES/TKIP)",
    /* en    */ "WPA Encryption (AES/TKIP)",
    /* es    */ "Cifrado WPA (AES/TKIP)",
    /* fr    */ "Chiffrement WPA (AES/TKIP)",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 86: WPA Encryption
    /* de    */ "WPA-Verschlüsselung",
    /* en    */ "WPA Encryption",
    /* es    */ "Cifrado WPA",
    /* fr    */ "Chiffrement WPA",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 87: WPA Encryption (TKIP)
    /* de    */ "WPA-Verschlüsselung (TKIP)",
    /* en    */ "WPA Encryption (TKIP)",
    /* es    */ "Cifrado WPA (TKIP)",
    /* fr    */ "Chiffrement WPA (TKIP)",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 88: WPA / WPA2 Encryption
    /* de    */ "WPA-/WPA2-Verschlüsselung",
    /* en    */ "WPA / WPA2 Encryption",
    /* es    */ "Cifrado WPA / WPA2",
    /* fr    */ "Chiffrement WPA / WPA2",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 89: Enter hidden network name
    /* de    */ "Namen des verborgenen Netzwerks eingeben",
    /* en    */ "Enter hidden network name",
    /* es    */ "Introduzca el nombre de la red oculta",
    /* fr    */ "Saisissez le nom du réseau masqué",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 90: Hidden Wi-Fi network security:
    /* de    */ "Sicherheit des verborgenen Wi-Fi-Netzwerks:",
    /* en    */ "Hidden Wi-Fi network security:",
    /* es    */ "Seguridad de la red Wi-Fi oculta:",
    /* fr    */ "Sécurité du réseau Wi-Fi masqué\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 91: Hidden Wi-Fi network name (SSID):
    /* de    */ "Name des verborgenen Wi-Fi-Netzwerks (SSID):",
    /* en    */ "Hidden Wi-Fi network name (SSID):",
    /* es    */ "Nombre de la red Wi-Fi oculta (SSID):",
    /* fr    */ "Nom du réseau Wi-Fi masqué (SSID)\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 92: Wrong password
    /* de    */ "Falsches Passwort",
    /* en    */ "Wrong password",
    /* es    */ "Contraseña incorrecta",
    /* fr    */ "Mot de passe incorrect",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 93: Your Wi-Fi signal is too weak. Please bring the Weather Station closer to the...
    /* de    */ "Ihr Wi-Fi-Signal ist zu schwach. Bitte stellen Sie die Wetterstation näher an "
                "den Wi-Fi-Zugangspunkt und versuchen Sie es erneut.",
    /* en    */ "Your Wi-Fi signal is too weak. Please bring the Weather Station closer to the "
                "Wi-Fi access point and retry.",
    /* es    */ "La señal Wi-Fi es demasiado débil. Acerque la estación meteorológica al punto de "
                "acceso Wi-Fi y vuelva a intentarlo.",
    /* fr    */ "Votre signal Wi-Fi est trop faible. Veuillez rapprocher la station météo du "
                "point d'accès Wi-Fi et réessayer.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 94: The Wi-Fi access point rejected the connection request. The reasons for that...
    /* de    */ "Der Wi-Fi-Zugangspunkt hat die Verbindungsanfrage abgelehnt. Mögliche "
                "Ursachen:<ul><li>Die Wetterstation kann nicht über öffentliche Wi-Fi-Netzwerke "
                "(Hotspots) und nicht über Firmen-Wi-Fi-Netzwerke, die Ports filtern, auf das "
                "Internet zugreifen.</li><li>Ihr Router verwendet einen "
                "MAC-Adressfilter.</li><li>Ihr Wi-Fi-Router hat eine Kopplungstaste, die Sie "
                "drücken müssen, bevor Sie Ihre Wetterstation verbinden.</li><li>Wenn das Problem "
                "weiterhin besteht, wenden Sie sich an den " SUPPORT_LINK("Orvalon-Support")
                ".</li></ul>",
    /* en    */ "The Wi-Fi access point rejected the connection request. The reasons for that can "
                "be that:<ul><li>The Weather Station cannot access the Internet through public "
                "Wi-Fi networks (HotSpot) and through enterprise Wi-Fi networks that filter "
                "ports.</li><li>Your router has MAC adress filter.</li><li>Your Wi-Fi router has "
                "a pairing button you must push before trying to connect your Weather "
                "Station.</li><li> If the problem persists, contact the "
                SUPPORT_LINK("Orvalon Support") ".</li></ul>",
    /* es    */ "El punto de acceso Wi-Fi ha rechazado la solicitud de conexión. Los motivos "
                "pueden ser los siguientes:<ul><li>La estación meteorológica no puede acceder a "
                "Internet a través de redes Wi-Fi públicas (hotspots) ni de redes Wi-Fi "
                "empresariales que filtran puertos.</li><li>Su router tiene un filtro de "
                "direcciones MAC.</li><li>Su router Wi-Fi tiene un botón de emparejamiento que "
                "debe pulsar antes de intentar conectar la estación meteorológica.</li><li>Si el "
                "problema persiste, póngase en contacto con el "
                SUPPORT_LINK("soporte técnico de Orvalon") ".</li></ul>",
    /* fr    */ "Le point d'accès Wi-Fi a refusé la demande de connexion. Causes "
                "possibles\u00A0:<ul><li>La station météo ne peut pas accéder à Internet via les "
                "réseaux Wi-Fi publics (hotspots) ni via les réseaux Wi-Fi d'entreprise qui "
                "filtrent les ports.</li><li>Votre routeur filtre les adresses MAC.</li><li>Votre "
                "routeur Wi-Fi possède un bouton d'appairage sur lequel vous devez appuyer avant "
                "de connecter votre station météo.</li><li>Si le problème persiste, contactez le "
                SUPPORT_LINK("support Orvalon") ".</li></ul>",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 95: The Wi-Fi signal from your router has been lost during the connection. Try on...
    /* de    */ "Das Wi-Fi-Signal Ihres Routers ist während des Verbindungsaufbaus verloren "
                "gegangen. Versuchen Sie eine der folgenden Lösungen:<ul><li>Stellen Sie die "
                "Wetterstation näher an den Wi-Fi-Router und versuchen Sie es "
                "erneut.</li><li>Starten Sie Ihren Wi-Fi-Router und die Wetterstation neu und "
                "versuchen Sie es erneut.</li><li>Wenn das Problem weiterhin besteht, wenden Sie "
                "sich an den " SUPPORT_LINK("Orvalon-Support") ".</li></ul>",
    /* en    */ "The Wi-Fi signal from your router has been lost during the connection. Try one "
                "of the following solution:<ul><li>Bring the Weather Station closer the the Wi-Fi "
                "router and retry.</li><li>Restart your Wi-Fi router and the Weather Station and "
                "retry.</li><li> If the problem persists, contact the "
                SUPPORT_LINK("Orvalon Support") ".</li></ul>",
    /* es    */ "Se ha perdido la señal Wi-Fi de su router durante la conexión. Pruebe una de las "
                "siguientes soluciones:<ul><li>Acerque la estación meteorológica al router Wi-Fi "
                "y vuelva a intentarlo.</li><li>Reinicie su router Wi-Fi y la estación "
                "meteorológica y vuelva a intentarlo.</li><li>Si el problema persiste, póngase en "
                "contacto con el " SUPPORT_LINK("soporte técnico de Orvalon") ".</li></ul>",
    /* fr    */ "Le signal Wi-Fi de votre routeur a été perdu pendant la connexion. Essayez l'une "
                "des solutions suivantes\u00A0:<ul><li>Rapprochez la station météo du routeur "
                "Wi-Fi et réessayez.</li><li>Redémarrez votre routeur Wi-Fi et la station météo, "
                "puis réessayez.</li><li>Si le problème persiste, contactez le "
                SUPPORT_LINK("support Orvalon") ".</li></ul>",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 96: The connection delay has timed out. Please retry to connect to your Wi-Fi acc...
    /* de    */ "Die Zeit für den Verbindungsaufbau ist abgelaufen. Bitte versuchen Sie erneut, "
                "eine Verbindung mit Ihrem Wi-Fi-Zugangspunkt herzustellen.",
    /* en    */ "The connection delay has timed out. Please retry to connect to your Wi-Fi access "
                "point.",
    /* es    */ "Se ha agotado el tiempo de espera de la conexión. Vuelva a intentar conectarse a "
                "su punto de acceso Wi-Fi.",
    /* fr    */ "Le délai de connexion a expiré. Veuillez réessayer de vous connecter à votre "
                "point d'accès Wi-Fi.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 97: The connection delay has timed out. It could be due to an incorrect password....
    /* de    */ "Die Zeit für den Verbindungsaufbau ist abgelaufen. Möglicherweise ist das "
                "Passwort falsch. Bitte versuchen Sie erneut, eine Verbindung mit Ihrem "
                "Wi-Fi-Zugangspunkt herzustellen.",
    /* en    */ "The connection delay has timed out. It could be due to an incorrect password. "
                "Please retry to connect to your Wi-Fi access point.",
    /* es    */ "Se ha agotado el tiempo de espera de la conexión. Puede deberse a una contraseña "
                "incorrecta. Vuelva a intentar conectarse a su punto de acceso Wi-Fi.",
    /* fr    */ "Le délai de connexion a expiré. Le mot de passe est peut-être incorrect. "
                "Veuillez réessayer de vous connecter à votre point d'accès Wi-Fi.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 98: Wi-Fi Password:
    /* de    */ "Wi-Fi-Passwort:",
    /* en    */ "Wi-Fi Password:",
    /* es    */ "Contraseña Wi-Fi:",
    /* fr    */ "Mot de passe Wi-Fi\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 99: Wi-Fi network not found. Please check the name of the Wi-Fi access point you...
    /* de    */ "Wi-Fi-Netzwerk nicht gefunden. Bitte überprüfen Sie den Namen des gesuchten "
                "Wi-Fi-Zugangspunkts.",
    /* en    */ "Wi-Fi network not found. Please check the name of the Wi-Fi access point you are "
                "looking for.",
    /* es    */ "No se ha encontrado la red Wi-Fi. Compruebe el nombre del punto de acceso Wi-Fi "
                "que busca.",
    /* fr    */ "Réseau Wi-Fi introuvable. Veuillez vérifier le nom du point d'accès Wi-Fi que "
                "vous recherchez.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 100: Congratulations, your Weather Station has been detected! We will now proceed...
    /* de    */ "Herzlichen Glückwunsch, Ihre Wetterstation wurde erkannt! Als Nächstes folgt "
                "ihre Wi-Fi-Konfiguration.",
    /* en    */ "Congratulations, your Weather Station has been detected! We will now proceed to "
                "its Wi-Fi configuration.",
    /* es    */ "¡Enhorabuena, se ha detectado su estación meteorológica! Ahora pasaremos a su "
                "configuración Wi-Fi.",
    /* fr    */ "Félicitations, votre station météo a été détectée\u00A0! Nous allons maintenant "
                "procéder à sa configuration Wi-Fi.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 101: Update done! We will now proceed to your Weather Station's Wi-Fi configuration.
    /* de    */ "Update abgeschlossen! Als Nächstes folgt die Wi-Fi-Konfiguration Ihrer "
                "Wetterstation.",
    /* en    */ "Update done! We will now proceed to your Weather Station's Wi-Fi configuration.",
    /* es    */ "¡Actualización completada! Ahora pasaremos a la configuración Wi-Fi de su "
                "estación meteorológica.",
    /* fr    */ "Mise à jour terminée\u00A0! Nous allons maintenant procéder à la configuration "
                "Wi-Fi de votre station météo.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 102: There are no Wi-Fi networks available
    /* de    */ "Keine Wi-Fi-Netzwerke verfügbar",
    /* en    */ "There are no Wi-Fi networks available",
    /* es    */ "No hay redes Wi-Fi disponibles",
    /* fr    */ "Aucun réseau Wi-Fi disponible",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 103: &Search for Wi-Fi networks
    /* de    */ "Nach Wi-Fi-Netzwerken &suchen",
    /* en    */ "&Search for Wi-Fi networks",
    /* es    */ "&Buscar redes Wi-Fi",
    /* fr    */ "&Rechercher des réseaux Wi-Fi",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 104: Sorry, we were unable to save your Wi-Fi configuration to the weather station.
    /* de    */ "Ihre Wi-Fi-Konfiguration konnte leider nicht auf der Wetterstation gespeichert "
                "werden.",
    /* en    */ "Sorry, we were unable to save your Wi-Fi configuration to the weather station.",
    /* es    */ "Lo sentimos, no hemos podido guardar su configuración Wi-Fi en la estación "
                "meteorológica.",
    /* fr    */ "Désolé, nous n'avons pas pu enregistrer votre configuration Wi-Fi sur la station "
                "météo.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 105: Looking for Wi-Fi networks...
    /* de    */ "Suche nach Wi-Fi-Netzwerken...",
    /* en    */ "Looking for Wi-Fi networks...",
    /* es    */ "Buscando redes Wi-Fi...",
    /* fr    */ "Recherche de réseaux Wi-Fi...",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 106: S&earch
    /* de    */ "Such&en",
    /* en    */ "S&earch",
    /* es    */ "B&uscar",
    /* fr    */ "R&echercher",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 107: Please select a Wi-Fi network
    /* de    */ "Bitte wählen Sie ein Wi-Fi-Netzwerk aus",
    /* en    */ "Please select a Wi-Fi network",
    /* es    */ "Seleccione una red Wi-Fi",
    /* fr    */ "Veuillez sélectionner un réseau Wi-Fi",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 108: The Weather Station could not connect to your gateway. Please enter IP static...
    /* de    */ "Die Wetterstation konnte keine Verbindung zu Ihrem Gateway herstellen. Bitte "
                "geben Sie unten statische IP-Einstellungen ein.",
    /* en    */ "The Weather Station could not connect to your gateway. Please enter IP static "
                "parameters below.",
    /* es    */ "La estación meteorológica no ha podido conectarse a su puerta de enlace. "
                "Introduzca a continuación los parámetros de IP estática.",
    /* fr    */ "La station météo n'a pas pu se connecter à votre passerelle. Veuillez saisir "
                "ci-dessous des paramètres IP statiques.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 109: Reset password
    /* de    */ "Passwort erneut eingeben",
    /* en    */ "Reset password",
    /* es    */ "Volver a introducir la contraseña",
    /* fr    */ "Ressaisir le mot de passe",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 110: Set IP static parameters
    /* de    */ "Statische IP-Einstellungen festlegen",
    /* en    */ "Set IP static parameters",
    /* es    */ "Establecer parámetros de IP estática",
    /* fr    */ "Définir des paramètres IP statiques",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 111: Your Wi-Fi network did not automatically provide an IP address for your Weath...
    /* de    */ "Ihr Wi-Fi-Netzwerk hat Ihrer Wetterstation nicht automatisch eine IP-Adresse "
                "zugewiesen. Bitte geben Sie statische IP-Einstellungen ein.",
    /* en    */ "Your Wi-Fi network did not automatically provide an IP address for your Weather "
                "Station. Please enter IP static parameters.",
    /* es    */ "Su red Wi-Fi no ha proporcionado automáticamente una dirección IP a su estación "
                "meteorológica. Introduzca los parámetros de IP estática.",
    /* fr    */ "Votre réseau Wi-Fi n'a pas attribué automatiquement d'adresse IP à votre station "
                "météo. Veuillez saisir des paramètres IP statiques.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 112: Your router did not automatically provide an IP address for your Weather Stat...
    /* de    */ "Ihr Router hat Ihrer Wetterstation nicht automatisch eine IP-Adresse zugewiesen. "
                "Mögliche Ursachen:<ul><li>Sie haben ein falsches Passwort "
                "eingegeben.</li><li>Sie müssen statische IP-Einstellungen "
                "festlegen.</li></ul>Bitte wählen Sie unten eine Aktion aus:",
    /* en    */ "Your router did not automatically provide an IP address for your Weather "
                "Station. Reasons could be that:<ul><li>You entered a wrong password.</li><li>You "
                "have to set IP static parameters.</li></ul>Please choose one action below:",
    /* es    */ "Su router no ha proporcionado automáticamente una dirección IP a su estación "
                "meteorológica. Los motivos pueden ser los siguientes:<ul><li>Ha introducido una "
                "contraseña incorrecta.</li><li>Debe establecer parámetros de IP "
                "estática.</li></ul>Elija una de las siguientes acciones:",
    /* fr    */ "Votre routeur n'a pas attribué automatiquement d'adresse IP à votre station "
                "météo. Causes possibles\u00A0:<ul><li>Vous avez saisi un mot de passe "
                "incorrect.</li><li>Vous devez définir des paramètres IP "
                "statiques.</li></ul>Veuillez choisir une action ci-dessous\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 113: The Weather Station could not connect to the Domain Name Server (DNS). Please...
    /* de    */ "Die Wetterstation konnte keine Verbindung zum DNS-Server (Domain Name Server) "
                "herstellen. Bitte geben Sie unten statische IP-Einstellungen ein.",
    /* en    */ "The Weather Station could not connect to the Domain Name Server (DNS). Please "
                "enter IP static parameters below.",
    /* es    */ "La estación meteorológica no ha podido conectarse al servidor de nombres de "
                "dominio (DNS). Introduzca a continuación los parámetros de IP estática.",
    /* fr    */ "La station météo n'a pas pu se connecter au serveur de noms de domaine (DNS). "
                "Veuillez saisir ci-dessous des paramètres IP statiques.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 114: Static IP settings:
    /* de    */ "Statische IP-Einstellungen:",
    /* en    */ "Static IP settings:",
    /* es    */ "Parámetros de IP estática:",
    /* fr    */ "Paramètres IP statiques\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 115: Default gateway:
    /* de    */ "Standard-Gateway:",
    /* en    */ "Default gateway:",
    /* es    */ "Puerta de enlace predeterminada:",
    /* fr    */ "Passerelle par défaut\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 116: Primary DNS server:
    /* de    */ "Primärer DNS-Server:",
    /* en    */ "Primary DNS server:",
    /* es    */ "Servidor DNS principal:",
    /* fr    */ "Serveur DNS principal\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 117: Secondary DNS server:
    /* de    */ "Sekundärer DNS-Server:",
    /* en    */ "Secondary DNS server:",
    /* es    */ "Servidor DNS secundario:",
    /* fr    */ "Serveur DNS secondaire\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 118: The IP configuration has failed. Please check the entered parameters.
    /* de    */ "Die IP-Konfiguration ist fehlgeschlagen. Bitte überprüfen Sie die eingegebenen "
                "Einstellungen.",
    /* en    */ "The IP configuration has failed. Please check the entered parameters.",
    /* es    */ "La configuración IP ha fallado. Compruebe los parámetros introducidos.",
    /* fr    */ "La configuration IP a échoué. Veuillez vérifier les paramètres saisis.",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 119: IP Address:
    /* de    */ "IP-Adresse:",
    /* en    */ "IP Address:",
    /* es    */ "Dirección IP:",
    /* fr    */ "Adresse IP\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 120: Netmask:
    /* de    */ "Netzmaske:",
    /* en    */ "Netmask:",
    /* es    */ "Máscara de red:",
    /* fr    */ "Masque de sous-réseau\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 121: Weather Station MAC address:
    /* de    */ "MAC-Adresse der Wetterstation:",
    /* en    */ "Weather Station MAC address:",
    /* es    */ "Dirección MAC de la estación meteorológica:",
    /* fr    */ "Adresse MAC de la station météo\u00A0:",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 122: Checking connectivity...
    /* de    */ "Verbindung wird überprüft...",
    /* en    */ "Checking connectivity...",
    /* es    */ "Comprobando la conectividad...",
    /* fr    */ "Vérification de la connectivité...",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 123: Connecting...
    /* de    */ "Verbindung wird hergestellt...",
    /* en    */ "Connecting...",
    /* es    */ "Conectando...",
    /* fr    */ "Connexion en cours...",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 124: Saving configuration...
    /* de    */ "Konfiguration wird gespeichert...",
    /* en    */ "Saving configuration...",
    /* es    */ "Guardando la configuración...",
    /* fr    */ "Enregistrement de la configuration...",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",

    // 125: Connected. Try DHCP...
    /* de    */ "Verbunden. DHCP wird versucht...",
    /* en    */ "Connected. Try DHCP...",
    /* es    */ "Conectada. Probando DHCP...",
    /* fr    */ "Connectée. Essai en DHCP...",
    /* it    */ "",
    /* ja    */ "",
    /* nl    */ "",
    /* ru    */ "",
    /* zh_CN */ "",
    /* zh_TW */ "",
};
